/*
 * Runs the main window: it builds the controls, turns the input line into codes through one
 * engine, and speaks, saves or sends them. A background command goes through BeginCommand and
 * StartCommand; a timer then polls BackgroundDone until CommandEnded and EndCommand give the
 * window back. FRunning names the command in progress, and UpdateCommands derives from it what is
 * enabled, so it has to follow a change of FRunning. The engine is shared with the reader,
 * allophone and voice dialogs, so new sound starts only when SoundIdle. Options are read again
 * whenever the window becomes active.
 */
#include "MainForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

#include "About.h"
#include "Allophones.h"
#include "Background.h"
#include "CommSettings.h"
#include "DesignPixels.h"
#include "Reader.h"
#include "Reading.h"
#include "SaveName.h"
#include "UserGuide.h"
#include "VoiceSettings.h"
#include "comm_port.h"
#include "hardware_output.h"
#include "ini_file.h"
#include "sp0256emulator.h"
#include "tellora/allophones.hpp"
#include "user_words_files.h"

TForm1* Form1 = nullptr;

// Shows a busy cursor until it is destroyed, however the command ends.
class TBusyCursor {
 public:
  // Qt keeps override cursors on a stack, so each push needs exactly one pop. A copy of this
  // object would pop twice, which is why copying is ruled out.
  explicit TBusyCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Shows a command's status text until it is destroyed, however the command ends.
class TStatusText {
 public:
  // The destructor clears whatever the status line shows by then, not only this text. A message
  // meant to stay must be shown after this object is gone.
  TStatusText(QStatusBar* bar, const QString& text) : FBar(bar) { FBar->showMessage(text); }
  ~TStatusText() { FBar->clearMessage(); }
  void Show(const QString& text) { FBar->showMessage(text); }
  TStatusText(const TStatusText&) = delete;
  TStatusText& operator=(const TStatusText&) = delete;

 private:
  QStatusBar* FBar;
};

namespace {

using tellora::Design;

// The message in CreateControls spells this number out, so the two change together.
constexpr int kInputLimit = 128;  // characters, typed or pasted

// The save dialog may move the working folder; the voice may be found relative to it.
class TWorkingFolderKeeper {
 public:
  TWorkingFolderKeeper() : FFolder(QDir::currentPath()) {}
  ~TWorkingFolderKeeper() { QDir::setCurrent(FFolder); }
  TWorkingFolderKeeper(const TWorkingFolderKeeper&) = delete;
  TWorkingFolderKeeper& operator=(const TWorkingFolderKeeper&) = delete;

 private:
  QString FFolder;
};

// Puts the window as it now is on the screen, a menu that has just closed included, before a
// command goes on, so that a sound or a transmission never starts under an old picture. Input
// waits meanwhile, so that no other command starts in the middle of this one.
void PaintNow() {
  // Timers and other events that are not input still run in here, so a caller must have its state
  // in order before it calls this. The second pass delivers what the exchange with the window
  // system brought in, such as requests to repaint.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QGuiApplication::sync();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QAction* NamedAction(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  return action;
}

QAction* NamedSeparator(QMenu* menu, const char* name) {
  QAction* separator = menu->addSeparator();
  separator->setObjectName(QLatin1String(name));
  return separator;
}

}  // namespace

// The order of the steps matters. ConnectHandlers needs the controls and menu items to exist, and
// ReadUserWords and LoadOptions both hand their results to the engine, so it is made before them.
// ReadUserWords comes first of the two because LoadOptions builds the notice that reports its
// problems.
TForm1::TForm1(std::shared_ptr<const tellora::SampleVoice> sampleVoice,
               std::unique_ptr<tellora::AudioOutput> output, std::unique_ptr<TUserDialogs> dialogs,
               QWidget* owner)
    : QMainWindow(owner),
      FOutput(std::move(output)),
      FDialogs(std::move(dialogs)),
      FGuidePlaces(UserGuidePlaces(QCoreApplication::applicationDirPath())),
      FSampleVoice(std::move(sampleVoice)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tellora - SP0256/CTS256 Emulator"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  CreateControls();
  CreateMenu();
  ConnectHandlers();
  // The window always takes the size its contents ask for and cannot be resized by hand, which
  // fits the flags above that leave out a maximize button.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // The engine gets a bare pointer to the output, which FOutput goes on owning, so the output must
  // outlive the engine.
  Emulator = std::make_unique<tellora::TSP0256Emulator>(FSampleVoice, FOutput.get());
  ReadUserWords();
  LoadOptions();
  // The text of the last run is selected, so that typing replaces it and Enter speaks it.
  Edit1->setText(QString::fromStdString(FOptions.LastText));
  Edit1->selectAll();
  connect(qApp, &QCoreApplication::aboutToQuit, this, &TForm1::KeepForNextStart);
}

// The sending is stopped and the engine's sound ends before the output goes.
TForm1::~TForm1() {
  // The reader holds a reference to the engine. Left to Qt it would be deleted with the other
  // child widgets in the base class destructor, after the engine is gone. Deleting a null pointer,
  // when the reader was never opened, does nothing.
  delete FReader;
  FHardwareSend.reset();
  Emulator.reset();
}

// Either pointer may be null, and the commands that need it check for that. The form keeps the
// pointers without owning the dialogs, so they must stay alive as long as commands can run.
void TForm1::UseDialogs(tellora::TCommSettingsForm* commSettings, TAboutForm* about) {
  FCommSettings = commSettings;
  FAbout = about;
}

void TForm1::UseGuidePlaces(const QStringList& places) { FGuidePlaces = places; }

void TForm1::CreateControls() {
  auto* client = new QWidget(this);
  Label1 = new QLabel(QStringLiteral("&Text to Translate"), client);
  Edit1 = new QLineEdit(client);
  Edit1->setMaxLength(kInputLimit);
  // What does not fit is told, not dropped without a word.
  connect(Edit1, &QLineEdit::inputRejected, this, [this] {
    // Qt sends inputRejected for a full line and also for keys that give no acceptable text, so
    // the length decides: at 128 characters the message shows, at 127 it does not.
    if (Edit1->text().size() < kInputLimit) return;  // a key that typed nothing
    StatusBar1->showMessage(QStringLiteral(
        "The line takes 128 characters, as the chip's does; Read Text (Ctrl+R) takes any length."));
  });
  Label2 = new QLabel(QStringLiteral("Hex &Phoneme Output"), client);
  Edit2 = new QLineEdit(client);
  Edit2->setReadOnly(true);
  // Each caption names its box, for screen readers too, and its access key goes there.
  Label1->setBuddy(Edit1);
  Label2->setBuddy(Edit2);
  // Design scales by the font's line height over 13, so 377 stays 377 at a height of 13 and
  // becomes 754 at 26.
  for (QLineEdit* edit : {Edit1, Edit2}) edit->setMinimumWidth(Design(this, 377));

  Button1 = new QPushButton(QStringLiteral("&Speak"), client);
  // Alt+H is Help's.
  hardwareButton = new QPushButton(QStringLiteral("Hard&ware"), client);
  // Off until UpdateCommands has seen the check mark of Enable Serial Port.
  hardwareButton->setEnabled(false);
  CancelButton = new QPushButton(QStringLiteral("&Cancel"), client);
  for (QPushButton* button : {Button1, hardwareButton, CancelButton}) {
    button->setMinimumSize(Design(this, 75), Design(this, 25));
    button->setAutoDefault(true);  // Enter presses the button that has the focus
  }

  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  texts->addWidget(Label1);
  texts->addSpacing(Design(this, 7));
  texts->addWidget(Edit1);
  texts->addSpacing(Design(this, 7));
  texts->addWidget(Label2);
  texts->addSpacing(Design(this, 3));
  texts->addWidget(Edit2);
  texts->addStretch();

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(Design(this, 7));
  buttons->addWidget(Button1);
  buttons->addWidget(hardwareButton);
  buttons->addSpacing(Design(this, 16));
  buttons->addWidget(CancelButton);
  buttons->addStretch();

  // Given client as its parent, this layout takes charge of that widget. The two column layouts
  // were made without a parent and are adopted by addLayout below.
  auto* columns = new QHBoxLayout(client);
  columns->setContentsMargins(Design(this, 8), Design(this, 8), Design(this, 11), Design(this, 8));
  columns->setSpacing(Design(this, 31));
  columns->addLayout(texts);
  columns->addLayout(buttons);
  setCentralWidget(client);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  setStatusBar(StatusBar1);
  // A start-up warning stays at the right, beside whatever the status line says.
  NoticeIcon = new QLabel(StatusBar1);
  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  NoticeIcon->setPixmap(
      style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
  NoticeLabel = new QLabel(StatusBar1);
  // Both parts stay hidden until ShowNotice has a text for them.
  for (QLabel* part : {NoticeIcon, NoticeLabel}) {
    StatusBar1->addPermanentWidget(part);
    part->hide();
  }

  SaveDialog = new QFileDialog(this);
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);

  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Label2->setObjectName(QStringLiteral("Label2"));
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Button1->setObjectName(QStringLiteral("Button1"));
  hardwareButton->setObjectName(QStringLiteral("hardwareButton"));
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  NoticeIcon->setObjectName(QStringLiteral("NoticeIcon"));
  NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));

  // Each call puts its second widget right after its first, so the four calls must stay in this
  // order to form one chain: Speak, the output box, Cancel, the input box, Hardware.
  setTabOrder(Button1, Edit2);
  setTabOrder(Edit2, CancelButton);
  setTabOrder(CancelButton, Edit1);
  setTabOrder(Edit1, hardwareButton);
  // Typing goes straight into the input box.
  Edit1->setFocus();
}

void TForm1::CreateMenu() {
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));

  File1 = menuBar()->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  ReadText1 = NamedAction(File1, "ReadText1", QStringLiteral("&Read Text..."));
  ReadText1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  N5 = NamedSeparator(File1, "N5");
  Save1 = NamedAction(File1, "Save1", QStringLiteral("&Save..."));
  Save1->setShortcut(QKeySequence::Save);
  N3 = NamedSeparator(File1, "N3");
  Exit1 = NamedAction(File1, "Exit1", QStringLiteral("E&xit"));
  Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  Options1 = menuBar()->addMenu(QStringLiteral("&Options"));
  Options1->setObjectName(QStringLiteral("Options1"));
  TestPhonemes2 = NamedAction(Options1, "TestPhonemes2", QStringLiteral("&Test Phonemes"));
  Allophones1 = NamedAction(Options1, "Allophones1", QStringLiteral("&Allophones..."));
  N4 = NamedSeparator(Options1, "N4");
  VoiceSettings1 = NamedAction(Options1, "VoiceSettings1", QStringLiteral("&Voice..."));
  Pronunciation1 = Options1->addMenu(QStringLiteral("P&ronunciation"));
  Pronunciation1->setObjectName(QStringLiteral("Pronunciation1"));
  PronounceRules1 =
      NamedAction(Pronunciation1, "PronounceRules1", QStringLiteral("Letter &Rules, as the Chip"));
  PronounceDictionary1 =
      NamedAction(Pronunciation1, "PronounceDictionary1", QStringLiteral("&Dictionary"));
  // An action group is exclusive by default: checking one choice unchecks the other.
  // UsePronunciation relies on this and checks only the one in use.
  auto* pronunciations = new QActionGroup(Pronunciation1);
  for (QAction* choice : {PronounceRules1, PronounceDictionary1}) {
    choice->setCheckable(true);
    pronunciations->addAction(choice);
  }
  N2 = NamedSeparator(Options1, "N2");
  EnableSerialPort1 =
      NamedAction(Options1, "EnableSerialPort1", QStringLiteral("&Enable Serial Port"));
  EnableSerialPort1->setCheckable(true);
  SerialPort1 = NamedAction(Options1, "SerialPort1", QStringLiteral("Serial &Port Settings..."));

  Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  WebSite1 = NamedAction(Help1, "WebSite1", QStringLiteral("Tellora User &Guide"));
  WebSite1->setShortcut(QKeySequence(Qt::Key_F1));
  N1 = NamedSeparator(Help1, "N1");
  About1 = NamedAction(Help1, "About1", QStringLiteral("&About..."));
}

void TForm1::ConnectHandlers() {
  // Each handler is run through Guarded and the signal's own arguments are dropped. The menu items
  // use triggered, which Qt does not send for setChecked, so loading the options can set check
  // marks without starting a command or a save.
  const auto on = [this](auto* source, auto signal, void (TForm1::*handler)()) {
    connect(source, signal, this, [this, handler] { Guarded(handler); });
  };
  on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
  on(hardwareButton, &QPushButton::clicked, &TForm1::hardwareButtonClick);
  on(CancelButton, &QPushButton::clicked, &TForm1::CancelButtonClick);
  on(ReadText1, &QAction::triggered, &TForm1::ReadText1Click);
  on(Save1, &QAction::triggered, &TForm1::Save1Click);
  on(Exit1, &QAction::triggered, &TForm1::Exit1Click);
  on(TestPhonemes2, &QAction::triggered, &TForm1::TestPhonemes2Click);
  on(Allophones1, &QAction::triggered, &TForm1::Allophones1Click);
  on(EnableSerialPort1, &QAction::triggered, &TForm1::EnableSerialPort1Click);
  on(SerialPort1, &QAction::triggered, &TForm1::SerialPort1Click);
  on(VoiceSettings1, &QAction::triggered, &TForm1::VoiceSettings1Click);
  on(PronounceRules1, &QAction::triggered, &TForm1::PronounceRules1Click);
  on(PronounceDictionary1, &QAction::triggered, &TForm1::PronounceDictionary1Click);
  on(WebSite1, &QAction::triggered, &TForm1::WebSite1Click);
  on(About1, &QAction::triggered, &TForm1::About1Click);

  // Speak is the window's default button and Cancel its cancel button.
  for (QLineEdit* edit : {Edit1, Edit2})
    connect(edit, &QLineEdit::returnPressed, Button1, &QPushButton::click);
  // Esc goes through the button's click, as Enter does above, and so takes the same path as the
  // mouse. A click on a disabled button does nothing, so Enter cannot start speech that the button
  // would refuse.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, CancelButton, &QPushButton::click);

  // Ticks only while a command works in the background. The end is noticed here, in the window's
  // own thread, where widgets may be touched. The allophone is shown before the end is tested,
  // because CommandEnded drops FHeard and the status text.
  FEndWatch = new QTimer(this);
  FEndWatch->setInterval(kEndWatchMs);
  connect(FEndWatch, &QTimer::timeout, this, [this] {
    ShowAllophoneHeard();
    if (BackgroundDone()) CommandEnded();
  });
}

void TForm1::Guarded(void (TForm1::*handler)()) {
  // An exception must not leave a slot and pass through Qt's event loop, which does not support
  // that. Whatever a handler throws is therefore turned into a message here.
  try {
    (this->*handler)();
  } catch (...) {
    ShowFailure(std::current_exception());
  }
}

// A sound output that cannot be opened or goes away leaves the commands silent, as they are
// without a sound device, and the status line says so; no box asks for an answer each time.
void TForm1::ShowFailure(std::exception_ptr failure) {
  // Sound failures are sorted out first and go to the notice. Any other failure gets a box, which
  // is also given the connector's name, or an empty one when there is no settings dialog.
  if (const std::optional<QString> reason = SoundFailure(failure)) {
    NoSound(*reason);
    return;
  }
  ShowCommandFailure(*FDialogs, this, failure,
                     FCommSettings != nullptr ? FCommSettings->Settings().Connector : "");
}

// A notice with an empty brief text hides both the icon and the label, so showing an empty notice
// takes an old warning away.
void TForm1::ShowNotice(const TStartupNotice& notice) {
  NoticeLabel->setText(notice.brief);
  for (QLabel* part : {NoticeIcon, NoticeLabel}) {
    part->setToolTip(notice.detail);
    part->setAccessibleDescription(notice.detail);
    part->setVisible(!notice.brief.isEmpty());
  }
}

// An empty reason means that sound works again; CommandEnded passes one to withdraw an earlier
// warning.
void TForm1::NoSound(const QString& reason) {
  FNoSoundReason = reason;
  UpdateNotice();
}

// The notice is built anew each time from all its sources: silence, the options file, the
// dictionary and the user's words. Code that changes one of these only sets its field and calls
// this, and need not know what else is being shown.
void TForm1::UpdateNotice() {
  const tellora::TIniFile ini(tellora::DefaultIniPath());
  ShowNotice(WithPronunciationProblems(
      WithOptionsFileRefusal(SilenceNotice(FSampleVoice.get(), UsesSmoothVoice(), FNoSoundReason),
                             ini),
      FDictionaryProblem, FWordsProblems));
}

// Shared by Speak, Hardware and Save. It fills the engine's code list, which the caller then uses,
// and shows the same codes in the output box.
void TForm1::TranslateInput() {
  Emulator->Translate(Edit1->text().toStdString().c_str(), tellora::TextEncoding::Utf8);
  Edit2->setText(QString::fromStdString(tellora::HexList(Emulator->Codes())));
  Edit2->setCursorPosition(0);  // a long list is read from its start
  if (Emulator->Codes().Truncated()) {
    // Save comes here with no command running. FStatusText is then null, and the text left in
    // FAfterCommand is never shown, because the next BeginCommand clears it before an EndCommand
    // can read it.
    const bool sending = FRunning == TCommand::Hardware;
    if (FStatusText)
      FStatusText->Show(sending ? QStringLiteral("Sending the first 254 codes to serial port...")
                                : QStringLiteral("Speaking the first 254 codes..."));
    FAfterCommand =
        sending
            ? QStringLiteral("Cut at 254 codes, all that the chip holds: the rest was not sent.")
            : QStringLiteral(
                  "Cut at 254 codes, all that the chip holds; Read Text (Ctrl+R) "
                  "speaks any length.");
  }
  PaintNow();
}

bool TForm1::CommandRunning() const { return FRunning != TCommand::None; }

// Nothing is reset here. The timer finds the work done and goes through CommandEnded, so a stopped
// command is cleaned up in the same way as one that ran to its end.
void TForm1::StopCommand() {
  if (FHardwareSend) {
    FHardwareSend->Stop();
  } else {
    Emulator->Stop();
  }
}

// Has to come before StartCommand: the start methods read FRunning and write to FStatusText.
// FAfterCommand is emptied so that a remark from the last command does not show after this one,
// and UpdateCommands comes last to see the new FRunning.
void TForm1::BeginCommand(TCommand command, const QString& status) {
  FRunning = command;
  FAfterCommand.clear();
  FBusyCursor = std::make_unique<TBusyCursor>(Qt::BusyCursor);  // busy, yet Stop can be clicked
  FStatusText = std::make_unique<TStatusText>(StatusBar1, status);
  UpdateCommands();
}

// Runs the part of a command that may fail at once, such as opening the port; a failure there ends
// the command straight away. The timer is started only after the start method has returned, so
// that the events PaintNow lets through cannot end a command that is half begun. Work that is
// already over is ended here without waiting for a tick.
void TForm1::StartCommand(void (TForm1::*start)()) {
  try {
    (this->*start)();
  } catch (...) {
    EndCommand(std::current_exception());
    return;
  }
  if (BackgroundDone()) {
    CommandEnded();
  } else {
    FEndWatch->start();
  }
}

// A non-null FHardwareSend marks a sending in progress; without one the engine's sound is what
// counts. StopCommand and CommandEnded make the same choice.
bool TForm1::BackgroundDone() const {
  return FHardwareSend ? FHardwareSend->Done() : !Emulator->Playing();
}

// Finish and Wait are called once the work is over, and a failure from the background comes out of
// them. It is held until EndCommand has restored the window.
void TForm1::CommandEnded() {
  std::exception_ptr failure;
  try {
    if (FHardwareSend) {
      FHardwareSend->Finish();
    } else {
      Emulator->Wait();
      // Sound that ended without a failure withdraws an earlier silence warning. An empty input
      // line leaves FSounded false and proves nothing about the device, nor does a run without an
      // output.
      if (FSounded && FOutput && !FNoSoundReason.isEmpty()) NoSound({});  // heard again
    }
  } catch (...) {
    failure = std::current_exception();
  }
  EndCommand(failure);
}

// The window is itself again before a failure is told.
void TForm1::EndCommand(std::exception_ptr failure) {
  // The timer stops and FRunning is cleared first, so a box opened by ShowFailure, which lets
  // events run, cannot bring this command to an end a second time. FAfterCommand is shown after
  // FStatusText is reset, because its destructor clears the status line.
  FEndWatch->stop();
  FHeard.reset();
  FRunning = TCommand::None;
  FHardwareSend.reset();
  FStatusText.reset();
  FBusyCursor.reset();
  UpdateCommands();
  if (!FAfterCommand.isEmpty()) StatusBar1->showMessage(FAfterCommand);
  if (failure) ShowFailure(failure);
}

// The reader speaks through the same engine but is not a command of this window, so FRunning alone
// does not tell whether the engine is free.
bool TForm1::SoundIdle() const {
  return !CommandRunning() && (FReader == nullptr || !FReader->Speaking());
}

// While a command runs, the first button reads Stop and is the only one here left enabled besides
// Cancel. While the reader speaks, it reads Speak and is off. Hardware needs both an idle engine
// and the check mark. The reader is told only of this window's commands, as it knows its own
// speech.
void TForm1::UpdateCommands() {
  const bool idle = SoundIdle();
  if (FReader != nullptr) FReader->SetEngineBusy(CommandRunning());
  Button1->setText(CommandRunning() ? QStringLiteral("&Stop") : QStringLiteral("&Speak"));
  Button1->setEnabled(idle || CommandRunning());
  hardwareButton->setEnabled(idle && EnableSerialPort1->isChecked());
  const QString hardwareTip =
      EnableSerialPort1->isChecked()
          ? QStringLiteral("Send the codes to the speech hardware on the serial port")
          : QStringLiteral("Off: Options > Enable Serial Port turns it on");
  hardwareButton->setToolTip(hardwareTip);
  hardwareButton->setAccessibleDescription(hardwareTip);
  TestPhonemes2->setEnabled(idle);
  Allophones1->setEnabled(idle);
  Save1->setEnabled(idle);
  VoiceSettings1->setEnabled(idle);
}

// One button both starts and stops, and what a click means depends on FRunning, not on the
// caption.
void TForm1::Button1Click() {
  if (CommandRunning()) {
    StopCommand();
    return;
  }
  if (!SoundIdle()) return;
  BeginCommand(TCommand::Speak, QStringLiteral("Speaking..."));
  StartCommand(&TForm1::StartSpeaking);
}

void TForm1::StartSpeaking() {
  TranslateInput();
  // Noted before the sound starts, for CommandEnded to judge whether anything could be heard at
  // all.
  FSounded = !Emulator->Codes().Empty();
  Emulator->StartSpeaking(Emulator->GetCodes());
}

void TForm1::TestPhonemes2Click() {
  if (!SoundIdle()) return;
  BeginCommand(TCommand::TestPhonemes, QStringLiteral("Testing Phonemes..."));
  StartCommand(&TForm1::StartTestPhonemes);
}

// The menu has closed and the status text shows before the first allophone is heard.
void TForm1::StartTestPhonemes() {
  PaintNow();
  FSounded = true;
  const tellora::Voice& voice = Emulator->CurrentVoice();
  // The counter goes both to the watched sound and to this form, so it is held by a shared
  // pointer. It is put in FHeard only after Started, so ShowAllophoneHeard never reads one that
  // has not begun.
  auto heard = std::make_shared<THeardCodes>(voice.Format().rateHz);
  Emulator->StartPlaying(Watched(tellora::RenderTestPhonemes(voice), heard));
  heard->Started();
  FHeard = std::move(heard);
}

// Test Phonemes says which allophone is being heard.
void TForm1::ShowAllophoneHeard() {
  if (FRunning != TCommand::TestPhonemes || !FHeard || !FStatusText) return;
  // The position is held at the last allophone in case the count runs past it. Codes start at 0
  // while the text counts from 1, so code 0 reads "1 of 64" and code 63 reads "64 of 64".
  const int code =
      static_cast<int>(std::min<std::size_t>(FHeard->Now(), tellora::kAllophoneCount - 1));
  const tellora::AllophoneInfo& allophone = tellora::Allophone(code);
  const QString sound =
      allophone.kind == tellora::AllophoneClass::Pause
          ? QStringLiteral("a pause of %1 ms").arg(allophone.durationMs)
          : QStringLiteral("as in \"%1\"").arg(QString::fromLatin1(allophone.example));
  FStatusText->Show(QStringLiteral("Testing Phonemes... %1 of 64: %2, %3")
                        .arg(code + 1)
                        .arg(QLatin1String(allophone.name), sound));
}

// The window speaks through the same engine and sends with the settings in effect, while
// Enable Serial Port is on.
void TForm1::Allophones1Click() { OpenAllophones({}); }

// Also reached from the reader, which passes the codes to show. With an empty list the code line
// keeps what it had, since the dialog is made once and used again.
void TForm1::OpenAllophones(const std::vector<tellora::Code>& codes) {
  if (!SoundIdle()) return;
  if (FAllophones == nullptr) {
    FAllophones = new TAllophonesForm(*Emulator, *FDialogs, this);
    connect(FAllophones, &TAllophonesForm::SoundFailed, this, &TForm1::NoSound);
  }
  const bool send = FCommSettings != nullptr && EnableSerialPort1->isChecked();
  // The dialog gets a pointer to the settings in effect, or null when sending is off. It is set at
  // every opening because the check mark may have changed since the last one.
  FAllophones->UseSerialSettings(send ? &FCommSettings->Settings() : nullptr);
  if (!codes.empty())
    FAllophones->CodeLine->setText(QString::fromStdString(tellora::NameList(codes)));
  FAllophones->exec();
}

// The reader is made at first use and kept. It can be opened while a command runs, as
// UpdateCommands does not disable this menu item.
void TForm1::ReadText1Click() {
  if (FReader == nullptr) {
    FReader = new TReaderForm(*Emulator, FSampleVoice, *FDialogs, this);
    connect(FReader, &TReaderForm::SpeakingChanged, this, &TForm1::UpdateCommands);
    connect(FReader, &TReaderForm::SoundFailed, this, &TForm1::NoSound);
    connect(FReader, &TReaderForm::AllophonesWanted, this, &TForm1::OpenAllophones);
    connect(FReader, &TReaderForm::PronunciationChosen, this, &TForm1::ChoosePronunciation);
    // The check mark shows the pronunciation really in use, which may be the letter rules although
    // the options ask for the dictionary.
    FReader->ShowPronunciation(PronounceDictionary1->isChecked()
                                   ? tellora::Pronunciation::Dictionary
                                   : tellora::Pronunciation::Rules);
    // Tells the new reader at once whether the engine is busy; the earlier calls found no reader
    // to tell.
    UpdateCommands();
  }
  // Unlike the allophones dialog, the reader gets the settings whether or not Enable Serial Port
  // is checked.
  const bool send = FCommSettings != nullptr;
  FReader->UseSerialSettings(send ? &FCommSettings->Settings() : nullptr);
  FReader->ShowWithLastFile();
}

void TForm1::ReadFile(const QString& path) {
  // Makes the reader if need be, so FReader is not null on the next line.
  ReadText1Click();
  FReader->OpenFile(path);
}

void TForm1::Save1Click() {
  TranslateInput();
  SaveDialog->setWindowTitle(QStringLiteral("Save WAV File"));
  SaveDialog->setNameFilter(QStringLiteral("Wave Files (*.wav)"));
  SaveDialog->setOption(QFileDialog::DontConfirmOverwrite, false);
  QString chosen;
  {
    // A relative name is made absolute while the working folder is still where the dialog left it.
    // The keeper then restores the old folder at the end of the block, before the sound is
    // rendered.
    const TWorkingFolderKeeper workingFolder;
    chosen = FDialogs->RunFileDialog(*SaveDialog);
    if (!chosen.isEmpty()) chosen = QFileInfo(chosen).absoluteFilePath();
  }
  if (chosen.isEmpty()) return;

  const QString target = WithWavExtension(chosen);
  std::error_code failure;
  {
    // The block ends before the result is told: the busy cursor is gone when an error box opens,
    // and the status text's destructor cannot wipe the "Saved" message.
    const TBusyCursor busy(Qt::WaitCursor);
    const TStatusText status(StatusBar1, QStringLiteral("Saving File..."));
    failure = Emulator->RenderWav(QFile::encodeName(target).constData(), Emulator->GetCodes());
  }
  if (failure) {
    FDialogs->ShowError(this, QStringLiteral("Could not save \"%1\": %2.")
                                  .arg(target, QString::fromLocal8Bit(failure.message().c_str())));
    return;
  }
  const QString name = QFileInfo(target).fileName();
  StatusBar1->showMessage(
      Emulator->Codes().Truncated()
          ? QStringLiteral("Saved %1, cut at 254 codes; Read Text (Ctrl+R) saves any length.")
                .arg(name)
          : QStringLiteral("Saved %1").arg(name));
}

void TForm1::Exit1Click() { QCoreApplication::quit(); }

// Esc presses Cancel: it stops the command that runs, or else ends the program.
void TForm1::CancelButtonClick() {
  if (CommandRunning()) {
    StopCommand();
  } else {
    QCoreApplication::quit();
  }
}

// Without a web browser the guide opens in the program's own window.
void TForm1::WebSite1Click() {
  const QString guide = FirstExistingFile(FGuidePlaces);
  if (guide.isEmpty()) {
    FDialogs->ShowError(
        this, QStringLiteral("The user guide is not on this machine. Tellora looked for it at:\n%1")
                  .arg(FGuidePlaces.join(QLatin1Char('\n'))));
    return;
  }
  // A false result means that the desktop could not open the guide, and only then is the window
  // below made.
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(guide))) return;
  if (FGuide == nullptr) FGuide = new TUserGuideForm(this);
  FGuide->ShowGuide(guide);
}

void TForm1::About1Click() {
  if (FAbout != nullptr) FAbout->exec();
}

void TForm1::FormActivate() { LoadOptions(); }

void TForm1::hardwareButtonClick() {
  if (!SoundIdle()) return;
  BeginCommand(TCommand::Hardware, QStringLiteral("Sending output to serial port..."));
  StartCommand(&TForm1::SendToHardware);
}

// The port is opened before the text is translated, so a port that cannot be opened leaves the
// output box as it was; the codes then go down the line in the background, and the port is
// closed however that ends.
void TForm1::SendToHardware() {
  // With no settings dialog nothing is sent. FHardwareSend stays null, and StartCommand goes on to
  // test the engine instead.
  if (FCommSettings == nullptr) return;
  const tellora::TSerialSettings& settings = FCommSettings->Settings();
  std::unique_ptr<tellora::TCommPort> port = tellora::OpenHardwarePort(settings);
  TranslateInput();
  const tellora::CodeString& codes = Emulator->Codes();
  // The codes are copied, so the sending does not depend on the engine's list, which the next
  // translation fills anew. From here on FHardwareSend is set, and Stop and the end test turn to
  // the port.
  FHardwareSend = std::make_unique<THardwareSend>(
      std::move(port), std::vector<tellora::Code>(codes.begin(), codes.end()), settings);
}

// The check mark has already flipped when this runs.
void TForm1::EnableSerialPort1Click() {
  // The buttons follow the new choice before the file is written, so a failed save is told in a
  // box but does not hold the change back.
  FOptions.EnableHardware = EnableSerialPort1->isChecked();
  UpdateCommands();
  try {
    SaveOptions();
  } catch (const tellora::EIniWriteError& error) {
    FDialogs->ShowError(this, QString::fromStdString(error.what()));
  }
}

void TForm1::SerialPort1Click() {
  if (FCommSettings != nullptr) FCommSettings->exec();
}

// Throws EIniWriteError when the file cannot be written. The callers catch it themselves, since a
// failed save should not undo what has already taken effect.
void TForm1::SaveOptions() {
  tellora::TIniFile ini(tellora::DefaultIniPath());
  tellora::SaveProgramOptions(ini, FOptions);
}

// The check marks are set without running their click handlers.
void TForm1::LoadOptions() {
  // FOptions is replaced whole, and this runs at every activation, so a value kept only in memory
  // would be lost. The commands therefore save right after a change, and KeepForNextStart fills in
  // the text and the window's place just before it saves.
  FOptions = tellora::LoadProgramOptions(tellora::TIniFile(tellora::DefaultIniPath()));
  EnableSerialPort1->setChecked(FOptions.EnableHardware);
  UpdateCommands();
  // Comes before UseChosenVoice, which ends by rebuilding the notice and so needs the dictionary
  // problem found here.
  UsePronunciation();
  UseChosenVoice();
}

// Problems are collected, not thrown, and appear in the next notice. If loading fails altogether,
// words stays null and is passed on to the engine like that, with the reason added to the list.
void TForm1::ReadUserWords() {
  FWordsProblems.clear();
  std::vector<std::string> problems;
  std::shared_ptr<const tellora::UserWords> words;
  try {
    words = tellora::LoadUserWords("", problems);
  } catch (const tellora::PronunciationError& error) {
    problems.push_back(error.what());
  }
  for (const std::string& problem : problems) FWordsProblems << QString::fromStdString(problem);
  Emulator->SetUserWords(std::move(words));
}

void TForm1::UsePronunciation() {
  FDictionaryProblem.clear();
  // Only this local value falls back to the letter rules when the dictionary cannot be used.
  // FOptions keeps the user's choice, so the dictionary is tried again at the next load and a save
  // does not overwrite the wish.
  tellora::Pronunciation used = FOptions.Pronouncing;
  try {
    Emulator->SetPronunciation(used);
  } catch (const tellora::PronunciationError& error) {
    FDictionaryProblem = QString::fromStdString(error.what());
    used = tellora::Pronunciation::Rules;
    Emulator->SetPronunciation(used);
  }
  (used == tellora::Pronunciation::Dictionary ? PronounceDictionary1 : PronounceRules1)
      ->setChecked(true);
  // Keeps the reader's display in step, also when the choice was made in the reader or had to fall
  // back.
  if (FReader != nullptr) FReader->ShowPronunciation(used);
}

void TForm1::PronounceRules1Click() { ChoosePronunciation(tellora::Pronunciation::Rules); }

void TForm1::PronounceDictionary1Click() {
  ChoosePronunciation(tellora::Pronunciation::Dictionary);
}

// Serves both this window's menu and the reader's signal. UsePronunciation only records a problem,
// so the notice is rebuilt here.
void TForm1::ChoosePronunciation(tellora::Pronunciation how) {
  FOptions.Pronouncing = how;
  UsePronunciation();
  UpdateNotice();
  try {
    SaveOptions();
  } catch (const tellora::EIniWriteError& error) {
    FDialogs->ShowError(this, QString::fromStdString(error.what()));
  }
}

bool TForm1::UsesSmoothVoice() const { return FOptions.Voice == tellora::VoiceKind::Smooth; }

// The notice is rebuilt because whether the program is silent depends on the kind of voice as
// well.
void TForm1::UseChosenVoice() {
  Emulator->SetVoice(VoiceOf({FOptions.Voice, FOptions.Smooth}, FSampleVoice));
  UpdateNotice();
}

// Listen plays the input box (or a greeting when it is empty) in the voice the dialog shows; the
// sound ends with the dialog.
void TForm1::VoiceSettings1Click() {
  // Plays the voice passed in, not the one in FOptions, so a choice can be heard before it is
  // accepted. The dialog calls this while Edit is still running, so a failure is caught here and
  // does not travel out through the dialog.
  const auto listen = [this](const TVoiceChoice& shown) {
    try {
      Emulator->StartPlaying(VoiceOf(shown, FSampleVoice)->Start(ListenCodes()));
    } catch (...) {
      ShowFailure(std::current_exception());
    }
  };
  TVoiceSettingsForm form(this, listen);
  TVoiceChoice choice{FOptions.Voice, FOptions.Smooth};
  const bool chosen = form.Edit(choice);
  // Done for a cancelled dialog too. The engine has to be quiet before UseChosenVoice gives it
  // another voice.
  Emulator->Stop();
  try {
    Emulator->Wait();
  } catch (...) {  // a sound cut short by closing the dialog is of no interest now
  }
  if (!chosen) return;
  FOptions.Voice = choice.kind;
  FOptions.Smooth = choice.smooth;
  UseChosenVoice();
  try {
    SaveOptions();
  } catch (const tellora::EIniWriteError& error) {
    FDialogs->ShowError(this, QString::fromStdString(error.what()));
  }
}

// Works with a translator of its own, so listening leaves the engine's code list and the output
// box untouched. PronounceAlike is asked to make it speak words as the engine does.
std::vector<tellora::Code> TForm1::ListenCodes() const {
  const QString text = Edit1->text().trimmed();
  tellora::Translator translator;
  Emulator->PronounceAlike(translator);
  tellora::CodeString codes;
  // The text was trimmed, so a line of nothing but spaces also gets the greeting.
  translator.Translate(text.isEmpty() ? std::string("Hello, I am Tellora.") : text.toStdString(),
                       codes, tellora::TextEncoding::Utf8);
  return {codes.begin(), codes.end()};
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Qt sends this event both when the window gains and when it loses activation; the second test
  // leaves only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Guarded(&TForm1::FormActivate);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window is shown again after being hidden, and only the first time may it be moved, or it
  // would jump back from where the user put it.
  if (FPlaced) return;
  FPlaced = true;
  PlaceOnScreen();
}

void TForm1::PlaceOnScreen() {
  if (const auto& place = FOptions.WindowPlace) {
    // The kept place is the corner of the frame, so it is joined with the frame's size. With a
    // frame 630 high around a window of 600, the point tested lies (630 - 600) / 2 = 15 below the
    // top edge, in the middle horizontally. If no screen holds that point, as after a monitor was
    // unplugged, the window is centred instead.
    const QRect kept(QPoint(place->left, place->top), frameGeometry().size());
    // The title bar must be on a screen, to grab the window by.
    const QPoint titleBar(kept.center().x(), kept.top() + (kept.height() - height()) / 2);
    if (QGuiApplication::screenAt(titleBar) != nullptr) {
      move(kept.topLeft());
      return;
    }
  }
  const QRect screenArea = screen()->availableGeometry();
  move(screenArea.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

// However the program ends: Exit, Cancel, Esc or the close box. When the file cannot be written
// there is nothing left to do.
void TForm1::KeepForNextStart() {
  FOptions.LastText = Edit1->text().toStdString();
  // pos() is the corner of the frame, the same point that move() takes, so the window does not
  // creep by the height of its title bar from one run to the next.
  FOptions.WindowPlace = tellora::TWindowPlace{pos().x(), pos().y()};
  try {
    SaveOptions();
  } catch (const tellora::EIniWriteError&) {
  }
}

// A menu item under the pointer puts its tip, mostly none, on the status line; while a command
// runs, its status text stays instead.
bool TForm1::event(QEvent* event) {
  // Returning true marks the tip as handled, so QMainWindow does not put it on the status bar.
  if (event->type() == QEvent::StatusTip && CommandRunning()) return true;
  return QMainWindow::event(event);
}
