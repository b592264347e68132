#pragma once
// The Allophones window, for writing words by hand as the chip speaks them: the 64 allophones as
// buttons grouped by class. A click plays an allophone and adds its name to the code line, which
// can be edited, spoken, saved as a WAV file, sent to the speech hardware and copied as a C array.

#include <QDialog>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "UserDialogs.h"
#include "serial_settings.h"
#include "tellora/codes.hpp"

class QFileDialog;
class QGridLayout;
class QScrollArea;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class THardwareSend;

namespace tellora {
class TSP0256Emulator;
}

class TAllophonesForm : public QDialog {
  Q_OBJECT

 public:
  // Speaks and saves through engine; reports failures and asks for file names through dialogs.
  TAllophonesForm(tellora::TSP0256Emulator& engine, TUserDialogs& dialogs,
                  QWidget* owner = nullptr);
  ~TAllophonesForm() override;

  // Closing the window stops its sound and its sending.
  void done(int result) override;

  // The settings Send uses while the window is shown; null when the serial port is not enabled,
  // which turns Send off.
  void UseSerialSettings(const tellora::TSerialSettings* settings);

  // The button of an allophone, by its name ("HH1").
  QPushButton* AllophoneButton(const QString& name) const;

  // Sound and sending run in the background: a click cuts the sound before it short, and Speak and
  // Send turn into their own Stop while they run.
  void AllophoneClick(int code);
  void SpeakButtonClick();
  void SaveButtonClick();
  void SendButtonClick();
  void CopyButtonClick();

 signals:
  // The sound output failed, for reason; the window goes on silent.
  void SoundFailed(const QString& reason);

 public:
  QLineEdit* CodeLine;
  QLabel* CodeLineMessage;
  QPushButton* SpeakButton;
  QPushButton* SaveButton;
  QPushButton* SendButton;
  QPushButton* CopyButton;
  QPushButton* ClearButton;
  QPushButton* CloseButton;

 private:
  tellora::TSP0256Emulator& FEngine;
  TUserDialogs& FDialogs;
  QFileDialog* FSaveDialog;
  const tellora::TSerialSettings* FSerialSettings = nullptr;
  bool FSpeaking = false;
  std::unique_ptr<THardwareSend> FHardwareSend;
  QTimer* FEndWatch;  // looks for the end of the sound and of the sending

  // The buttons of each group, in the grid they stand in.
  std::vector<std::pair<QGridLayout*, std::vector<QPushButton*>>> FGrids;

  QWidget* CreateAllophoneGroups();
  void ArrangeButtons(int perRow);
  void FitScreen(QScrollArea* groups, QWidget* allophones);
  void CodeLineChange();
  void StartSpeaking(const std::vector<tellora::Code>& codes);
  void WatchForEnds();
  // The codes of the code line, or nothing while it holds a word that is no allophone.
  std::optional<std::vector<tellora::Code>> LineCodes() const;
  // Runs an action; what it throws is shown in a message box and the window goes on.
  void Guarded(const std::function<void()>& action);
  void ShowFailure(std::exception_ptr failure);
};
