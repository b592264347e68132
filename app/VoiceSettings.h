#pragma once
// The "Voice" dialog: which voice speaks, the samples or the smooth voice, and the smooth voice's
// rate and base pitch, with a button to hear the choice before it is kept.

#include <QDialog>

#include <functional>
#include <memory>

#include "tellora/voice.hpp"

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The voice as the dialog shows it.
struct TVoiceChoice {
  tellora::VoiceKind kind = tellora::VoiceKind::Samples;
  tellora::SmoothSettings smooth;

  friend bool operator==(const TVoiceChoice&, const TVoiceChoice&) = default;
};

// The voice of choice: the samples (silent without them) or the smooth voice.
std::shared_ptr<const tellora::Voice> VoiceOf(const TVoiceChoice& choice,
                                              std::shared_ptr<const tellora::SampleVoice> samples);

class TVoiceSettingsForm : public QDialog {
  Q_OBJECT

 public:
  // listen plays a few words in the voice the dialog shows.
  using TListen = std::function<void(const TVoiceChoice&)>;

  explicit TVoiceSettingsForm(QWidget* parent = nullptr, TListen listen = {});

  // Shows the dialog with choice; true, with the choice changed, when the user presses OK.
  bool Edit(TVoiceChoice& choice);
  // The voice the dialog shows now.
  TVoiceChoice Shown() const;

  // For a test to drive the dialog as a user does.
  QRadioButton* SamplesRadio;
  QRadioButton* SmoothRadio;
  QLabel* RateLabel;
  QSpinBox* RateSpinBox;
  QLabel* PitchLabel;
  QSpinBox* PitchSpinBox;
  QPushButton* ListenButton;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 private:
  TListen FListen;

  // The rate and pitch are the smooth voice's; the samples speak as the chip does.
  void VoiceChange();
};
