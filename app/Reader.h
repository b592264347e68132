#pragma once
// The Reader window, for whole texts: a text box that takes any length, opened from a file or
// dropped in, read aloud as it streams with the word being heard marked, the codes beside it,
// saved as a WAV file, copied as a listing for firmware or handed to the Allophones window.

#include <QMainWindow>
#include <QPlainTextEdit>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "ProgramOptions.h"
#include "Reading.h"
#include "UserDialogs.h"
#include "VoiceSettings.h"
#include "code_listing.h"
#include "serial_settings.h"
#include "tellora/codes.hpp"
#include "tellora/pronunciation.hpp"

class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTimer;

// The Reader's text box: a file dropped on it is opened, not pasted as its name.
class TReaderTextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

 signals:
  void FileDropped(const QString& path);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

namespace tellora {
class SampleVoice;
class TSP0256Emulator;
}  // namespace tellora

class TReaderForm : public QMainWindow {
  Q_OBJECT

 public:
  // Speaks through engine, whose other sound waits meanwhile; the sample voice is samples (null:
  // none). Asks for files and tells failures through dialogs.
  TReaderForm(tellora::TSP0256Emulator& engine, std::shared_ptr<const tellora::SampleVoice> samples,
              TUserDialogs& dialogs, QWidget* owner = nullptr);
  ~TReaderForm() override;

  // Shows the window with the file read last, once, when it is first shown.
  void ShowWithLastFile();
  // Opens a text file; false, after telling why, when it cannot be read.
  bool OpenFile(const QString& path);
  // The settings that Copy as Arduino takes its bit rate and waits from (null: the defaults).
  void UseSerialSettings(const tellora::TSerialSettings* settings);
  // How words are said now: the main window's choice.
  void ShowPronunciation(tellora::Pronunciation used);
  // Whether something else plays through the engine now, so that Speak must wait.
  void SetEngineBusy(bool busy);

  bool Speaking() const { return FReading != nullptr; }
  bool Paused() const { return FPausedAt.has_value(); }
  // The word being heard, or none.
  std::optional<TTextSpan> HeardWord() const { return FHeardWord; }
  QString FileName() const { return FFile; }
  // How far the text being read has been made into codes (a position in the text box), -1 while
  // nothing is read: the codes are made only a little ahead of the sound.
  int MadeUpTo() const { return FReading ? FReading->MadeUpTo() : -1; }

  void SpeakButtonClick();
  void PauseButtonClick();
  void Open1Click();
  void SaveWav1Click();
  void CopyAs(tellora::TListingFormat format);
  void EditAsAllophones1Click();

  // For a test to drive the window as a user does.
  TReaderTextBox* TextBox;
  QPlainTextEdit* CodesBox;
  QPushButton* SpeakButton;
  QPushButton* PauseButton;
  QComboBox* VoiceBox;
  QSpinBox* RateSpinBox;
  QSpinBox* PitchSpinBox;
  QComboBox* PronounceBox;
  QComboBox* CodesFormatBox;
  QStatusBar* StatusBar;

 signals:
  // The Reader started or stopped speaking.
  void SpeakingChanged();
  // The sound output failed, for reason; the window goes on silent.
  void SoundFailed(const QString& reason);
  // The user chose how words are said.
  void PronunciationChosen(tellora::Pronunciation how);
  // Edit as Allophones: these codes, into the Allophones window.
  void AllophonesWanted(const std::vector<tellora::Code>& codes);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  tellora::TSP0256Emulator& FEngine;
  std::shared_ptr<const tellora::SampleVoice> FSamples;
  TUserDialogs& FDialogs;
  const tellora::TSerialSettings* FSerialSettings = nullptr;
  tellora::TReaderOptions FOptions;
  QString FFile;
  bool FEngineBusy = false;
  bool FShownOnce = false;
  std::optional<tellora::Pronunciation> FPronouncing;  // as the codes were made
  QFileDialog* FOpenDialog;
  QFileDialog* FSaveDialog;
  QAction* FAllophonesAction;

  // What is being read: the part of the text, the reading of it and how far it has been heard.
  TTextSpan FSpoken;
  std::shared_ptr<TReading> FReading;
  std::shared_ptr<THeardCodes> FHeard;
  std::optional<TTextSpan> FHeardWord;
  std::optional<int> FPausedAt;  // where Resume goes on
  QTimer* FHeardWatch;

  // The codes beside the text: those of the paragraph shown, each with the word it came from.
  TTextSpan FCodesSpan{-1, -1};
  std::vector<std::pair<int, int>> FCodePlaces;  // in the codes box, each code's text
  std::vector<TTextSpan> FCodeWords;

  void CreateMenu();
  void CreateControls();
  void LoadOptions();
  void SaveOptions();
  // Keeps where the window is, and its size, for the next time it opens.
  void KeepPlace();
  TVoiceChoice Voice() const;
  void VoiceChange();
  // A change while it reads goes on from the word being heard.
  void RestartReading();

  // Speaks span of the text, the part before from left out.
  void StartReading(TTextSpan span);
  void StopReading();
  void WatchHeard();
  // The sound has ended: by itself, having read to the end, or stopped.
  void ReadingEnded(bool toTheEnd);
  void ShowHeard(const std::optional<TTextSpan>& word);
  void UpdateCommands();

  // The part of the text that a command works on: the selection, else all of it.
  TTextSpan Chosen() const;
  // The codes of span, each with its word.
  std::vector<tellora::Code> CodesOf(TTextSpan span, std::vector<TTextSpan>* words = nullptr) const;
  // Shows the codes of the paragraph at position (or at the cursor).
  void ShowCodes(std::optional<int> position = std::nullopt);
  void ShowTitle();
  void ShowFailure(std::exception_ptr failure);
};
