#pragma once
// The "Voice" dialog: the smooth voice's rate and base pitch. The sample voice ignores both.

#include <QDialog>

#include "tellora/voice.hpp"

class QLabel;
class QPushButton;
class QSpinBox;

class TVoiceSettingsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TVoiceSettingsForm(QWidget* parent = nullptr);

  // Shows the dialog with settings; true, with the settings changed, when the user presses OK.
  bool Edit(tellora::SmoothSettings& settings);

  // For a test to drive the dialog as a user does.
  QLabel* RateLabel;
  QSpinBox* RateSpinBox;
  QLabel* PitchLabel;
  QSpinBox* PitchSpinBox;
  QLabel* NoteLabel;
  QPushButton* OKButton;
  QPushButton* CancelButton;
};
