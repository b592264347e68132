#pragma once
// The main window: the input box, the hex output, the commands and the menu.

#include <QMainWindow>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "ProgramOptions.h"
#include "StartupNotice.h"
#include "UserDialogs.h"
#include "VoiceSettings.h"
#include "tellora/voice.hpp"

class QAction;
class QFileDialog;
class TAboutForm;
class TAllophonesForm;
class TReaderForm;
class THeardCodes;
class TUserGuideForm;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;

namespace tellora {
class AudioOutput;
class TCommSettingsForm;
class TSP0256Emulator;
}  // namespace tellora

class THardwareSend;
class TBusyCursor;
class TStatusText;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // sampleVoice speaks (null: silence) on output (null: the window works without sound), unless
  // the options file chooses the smooth voice.
  TForm1(std::shared_ptr<const tellora::SampleVoice> sampleVoice,
         std::unique_ptr<tellora::AudioOutput> output, std::unique_ptr<TUserDialogs> dialogs,
         QWidget* owner = nullptr);
  ~TForm1() override;

  // The serial settings dialog and the About box that the window's menu opens; main wires them.
  void UseDialogs(tellora::TCommSettingsForm* commSettings, TAboutForm* about);
  // Where Help looks for the user guide, best first; the program's own places unless told.
  void UseGuidePlaces(const QStringList& places);
  // Keeps a warning in sight at the right of the status line, its detail in a tooltip.
  void ShowNotice(const TStartupNotice& notice);
  // There is no sound, for reason: the commands go on silent, and the status line says so until
  // a sound is heard again.
  void NoSound(const QString& reason);

  // Translates the input box, shows the codes in the output box, and lets the window paint once.
  void TranslateInput();

  // Speak, Test Phonemes and Hardware run in the background while the window stays live; Speak
  // turns into Stop meanwhile, and Esc or Cancel stop the command instead of ending the program.
  bool CommandRunning() const;
  void StopCommand();

  // File > Read Text...: the Reader window, for texts of any length; path opens a file in it.
  void ReadText1Click();
  void ReadFile(const QString& path);
  TReaderForm* Reader() const { return FReader; }

  void Button1Click();
  void TestPhonemes2Click();
  void Allophones1Click();
  void Save1Click();
  void Exit1Click();
  void CancelButtonClick();
  void WebSite1Click();
  void About1Click();
  void FormActivate();

  void hardwareButtonClick();
  void EnableSerialPort1Click();
  void SerialPort1Click();
  void SendToHardware();
  void LoadOptions();
  void SaveOptions();

  // Options > Voice...: the samples or the smooth voice, and the smooth voice's rate and pitch.
  void VoiceSettings1Click();
  bool UsesSmoothVoice() const;
  // Options > Pronunciation: the letter rules, as the chip, or the pronouncing dictionary.
  void PronounceRules1Click();
  void PronounceDictionary1Click();

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QLabel* Label1;
  QLineEdit* Edit1;
  QLabel* Label2;
  QLineEdit* Edit2;
  QPushButton* Button1;
  QPushButton* hardwareButton;
  QPushButton* CancelButton;
  QStatusBar* StatusBar1;
  QLabel* NoticeIcon;
  QLabel* NoticeLabel;
  QFileDialog* SaveDialog;

  QMenu* File1;
  QAction* ReadText1;
  QAction* N5;
  QAction* Save1;
  QAction* N3;
  QAction* Exit1;
  QMenu* Options1;
  QAction* TestPhonemes2;
  QAction* Allophones1;
  QAction* N4;
  QAction* VoiceSettings1;
  QMenu* Pronunciation1;
  QAction* PronounceRules1;
  QAction* PronounceDictionary1;
  QAction* N2;
  QAction* EnableSerialPort1;
  QAction* SerialPort1;
  QMenu* Help1;
  QAction* WebSite1;
  QAction* N1;
  QAction* About1;

  // Declared before the engine, which speaks through it until it is deleted.
  std::unique_ptr<tellora::AudioOutput> FOutput;
  std::unique_ptr<tellora::TSP0256Emulator> Emulator;
  std::unique_ptr<TUserDialogs> FDialogs;
  tellora::TCommSettingsForm* FCommSettings = nullptr;
  TAboutForm* FAbout = nullptr;
  TAllophonesForm* FAllophones = nullptr;  // made when first opened
  TReaderForm* FReader = nullptr;          // made when first opened
  TUserGuideForm* FGuide = nullptr;        // made when first needed
  QStringList FGuidePlaces;
  std::shared_ptr<const tellora::SampleVoice> FSampleVoice;
  tellora::TProgramOptions FOptions;
  // Why the dictionary that the options ask for is not used, and the lines of the user's words
  // files that were skipped ("FILE:LINE: what is wrong"), for the status line.
  QString FDictionaryProblem;
  QStringList FWordsProblems;
  bool FPlaced = false;
  QString FNoSoundReason;  // empty while sound is heard

  // The command running in the background, with what it shows meanwhile.
  enum class TCommand { None, Speak, TestPhonemes, Hardware };
  TCommand FRunning = TCommand::None;
  bool FSounded = false;  // the command plays a sound
  QString FAfterCommand;  // the status line once the command has ended
  std::unique_ptr<TBusyCursor> FBusyCursor;
  std::unique_ptr<TStatusText> FStatusText;
  std::unique_ptr<THardwareSend> FHardwareSend;
  QTimer* FEndWatch;                    // looks for the end of the background command
  std::shared_ptr<THeardCodes> FHeard;  // which allophone Test Phonemes plays

  void CreateControls();
  void CreateMenu();
  void ConnectHandlers();
  // Speaks with the voice of the options.
  void UseChosenVoice();
  // Pronounces as the options say, with the user's words (read again at each start); the letter
  // rules when the dictionary cannot be loaded, and the check marks show what is in use.
  void UsePronunciation();
  void ReadUserWords();
  void ChoosePronunciation(tellora::Pronunciation how);
  // What Listen in the voice dialog says.
  std::vector<tellora::Code> ListenCodes() const;
  // Runs a handler; an exception that leaves it is shown in a message box and the program goes on.
  void Guarded(void (TForm1::*handler)());
  void ShowFailure(std::exception_ptr failure);
  // The notice for the voice and the sound now, the options file, the dictionary and the words.
  void UpdateNotice();
  // Keeps the input box and the window's place in the options file for the next start.
  void KeepForNextStart();
  // Where the window is shown first: where it was, if that is on a screen now, else centred.
  void PlaceOnScreen();

  void BeginCommand(TCommand command, const QString& status);
  // Runs start, which sets the command going in the background, and watches for its end.
  void StartCommand(void (TForm1::*start)());
  void StartSpeaking();
  void StartTestPhonemes();
  void ShowAllophoneHeard();
  bool BackgroundDone() const;
  void CommandEnded();
  void EndCommand(std::exception_ptr failure);
  // Which commands can be given now: one sound at a time, the Reader's included.
  void UpdateCommands();
  bool SoundIdle() const;
  // Opens the Allophones window, with codes in its code line when there are any.
  void OpenAllophones(const std::vector<tellora::Code>& codes);
};

extern TForm1* Form1;
