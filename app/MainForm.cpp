#include "MainForm.h"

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
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

#include "About.h"
#include "Allophones.h"
#include "SaveName.h"
#include "CommSettings.h"
#include "comm_port.h"
#include "hardware_output.h"
#include "ini_file.h"
#include "sp0256emulator.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int kInputLimit = 128;  // characters, typed or pasted
constexpr const char* kOptionsSection = "ProgramOptions";
constexpr const char* kEnableHardwareKey = "EnableHardware";

// The window was designed in pixels for a font 13 pixels from line to line; the same proportions
// are kept with the desktop's own font and scale.
int Design(const QWidget* widget, int designPixels) {
  return designPixels * widget->fontMetrics().height() / 13;
}

// Shows the wait cursor until the command ends, however it ends.
class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Shows a command's status text until the command ends, however it ends.
class TStatusText {
 public:
  TStatusText(QStatusBar* bar, const QString& text) : FBar(bar) { FBar->showMessage(text); }
  ~TStatusText() { FBar->clearMessage(); }
  TStatusText(const TStatusText&) = delete;
  TStatusText& operator=(const TStatusText&) = delete;

 private:
  QStatusBar* FBar;
};

// Keeps a button off while its command runs, however the command ends.
class TDisabledWhileBusy {
 public:
  explicit TDisabledWhileBusy(QPushButton* button) : FButton(button) { FButton->setEnabled(false); }
  ~TDisabledWhileBusy() { FButton->setEnabled(true); }
  TDisabledWhileBusy(const TDisabledWhileBusy&) = delete;
  TDisabledWhileBusy& operator=(const TDisabledWhileBusy&) = delete;

 private:
  QPushButton* FButton;
};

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

TForm1::TForm1(std::shared_ptr<const tellora::Voice> voice, std::unique_ptr<tellora::AudioOutput> output,
               std::unique_ptr<TUserDialogs> dialogs, QWidget* owner)
    : QMainWindow(owner), FOutput(std::move(output)), FDialogs(std::move(dialogs)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tellora - SP0256/CTS256 Emulator"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  CreateControls();
  CreateMenu();
  ConnectHandlers();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  Emulator = std::make_unique<tellora::TSP0256Emulator>(std::move(voice), FOutput.get());
}

TForm1::~TForm1() = default;

void TForm1::UseDialogs(tellora::TCommSettingsForm* commSettings, TAboutForm* about) {
  FCommSettings = commSettings;
  FAbout = about;
}

void TForm1::CreateControls() {
  auto* client = new QWidget(this);
  Label1 = new QLabel(QStringLiteral("Text to Translate"), client);
  Edit1 = new QLineEdit(client);
  Edit1->setMaxLength(kInputLimit);
  Label2 = new QLabel(QStringLiteral("Hex Phoneme Output"), client);
  Edit2 = new QLineEdit(client);
  Edit2->setReadOnly(true);
  for (QLineEdit* edit : {Edit1, Edit2}) edit->setMinimumWidth(Design(this, 377));

  Button1 = new QPushButton(QStringLiteral("&Speak"), client);
  hardwareButton = new QPushButton(QStringLiteral("&Hardware"), client);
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

  auto* columns = new QHBoxLayout(client);
  columns->setContentsMargins(Design(this, 8), Design(this, 8), Design(this, 11), Design(this, 8));
  columns->setSpacing(Design(this, 31));
  columns->addLayout(texts);
  columns->addLayout(buttons);
  setCentralWidget(client);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  setStatusBar(StatusBar1);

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
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));

  // Speak first, so that it has the focus when the window opens.
  setTabOrder(Button1, Edit2);
  setTabOrder(Edit2, CancelButton);
  setTabOrder(CancelButton, Edit1);
  setTabOrder(Edit1, hardwareButton);
  Button1->setFocus();
}

void TForm1::CreateMenu() {
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));

  File1 = menuBar()->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  Save1 = NamedAction(File1, "Save1", QStringLiteral("Save..."));
  N3 = NamedSeparator(File1, "N3");
  Exit1 = NamedAction(File1, "Exit1", QStringLiteral("E&xit"));

  Options1 = menuBar()->addMenu(QStringLiteral("Options"));
  Options1->setObjectName(QStringLiteral("Options1"));
  TestPhonemes2 = NamedAction(Options1, "TestPhonemes2", QStringLiteral("Test Phonemes"));
  Allophones1 = NamedAction(Options1, "Allophones1", QStringLiteral("Allophones..."));
  N2 = NamedSeparator(Options1, "N2");
  EnableSerialPort1 = NamedAction(Options1, "EnableSerialPort1", QStringLiteral("Enable Serial Port"));
  EnableSerialPort1->setCheckable(true);
  SerialPort1 = NamedAction(Options1, "SerialPort1", QStringLiteral("Serial Port Settings..."));

  Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  WebSite1 = NamedAction(Help1, "WebSite1", HomePage());
  N1 = NamedSeparator(Help1, "N1");
  About1 = NamedAction(Help1, "About1", QStringLiteral("About..."));
}

void TForm1::ConnectHandlers() {
  const auto on = [this](auto* source, auto signal, void (TForm1::*handler)()) {
    connect(source, signal, this, [this, handler] { Guarded(handler); });
  };
  on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
  on(hardwareButton, &QPushButton::clicked, &TForm1::hardwareButtonClick);
  on(CancelButton, &QPushButton::clicked, &TForm1::CancelButtonClick);
  on(Save1, &QAction::triggered, &TForm1::Save1Click);
  on(Exit1, &QAction::triggered, &TForm1::Exit1Click);
  on(TestPhonemes2, &QAction::triggered, &TForm1::TestPhonemes2Click);
  on(Allophones1, &QAction::triggered, &TForm1::Allophones1Click);
  on(EnableSerialPort1, &QAction::triggered, &TForm1::EnableSerialPort1Click);
  on(SerialPort1, &QAction::triggered, &TForm1::SerialPort1Click);
  on(WebSite1, &QAction::triggered, &TForm1::WebSite1Click);
  on(About1, &QAction::triggered, &TForm1::About1Click);

  // Speak is the window's default button and Cancel its cancel button.
  for (QLineEdit* edit : {Edit1, Edit2}) connect(edit, &QLineEdit::returnPressed, Button1, &QPushButton::click);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, CancelButton, &QPushButton::click);
}

void TForm1::Guarded(void (TForm1::*handler)()) {
  try {
    (this->*handler)();
  } catch (const std::exception& error) {
    FDialogs->ShowError(this, QString::fromLocal8Bit(error.what()));
  } catch (...) {
    FDialogs->ShowError(this, QStringLiteral("The command stopped because of an unexpected error."));
  }
}

void TForm1::TranslateInput() {
  Emulator->Translate(Edit1->text().toStdString().c_str(), tellora::TextEncoding::Utf8);
  Edit2->setText(QString::fromStdString(tellora::HexList(Emulator->Codes())));
  Edit2->setCursorPosition(0);  // a long list is read from its start
  QCoreApplication::processEvents();
}

void TForm1::Button1Click() {
  const TBusyCursor busy;
  const TStatusText status(StatusBar1, QStringLiteral("Speaking..."));
  TranslateInput();
  Emulator->Speak(Emulator->GetCodes());
}

void TForm1::TestPhonemes2Click() {
  const TStatusText status(StatusBar1, QStringLiteral("Testing Phonemes..."));
  const TBusyCursor busy;
  Emulator->TestPhonemes();
}

// The window speaks through the same engine and sends with the settings in effect, while
// Enable Serial Port is on.
void TForm1::Allophones1Click() {
  if (FAllophones == nullptr) FAllophones = new TAllophonesForm(*Emulator, *FDialogs, this);
  const bool send = FCommSettings != nullptr && EnableSerialPort1->isChecked();
  FAllophones->UseSerialSettings(send ? &FCommSettings->Settings() : nullptr);
  FAllophones->exec();
}

void TForm1::Save1Click() {
  TranslateInput();
  SaveDialog->setWindowTitle(QStringLiteral("Save WAV File"));
  SaveDialog->setNameFilter(QStringLiteral("Wave Files (*.wav)"));
  SaveDialog->setOption(QFileDialog::DontConfirmOverwrite, false);
  QString chosen;
  {
    const TWorkingFolderKeeper workingFolder;
    chosen = FDialogs->RunSaveDialog(*SaveDialog);
    if (!chosen.isEmpty()) chosen = QFileInfo(chosen).absoluteFilePath();
  }
  if (chosen.isEmpty()) return;

  const QString target = WithWavExtension(chosen);
  std::error_code failure;
  {
    const TBusyCursor busy;
    const TStatusText status(StatusBar1, QStringLiteral("Saving File..."));
    failure = Emulator->RenderWav(QFile::encodeName(target).constData(), Emulator->GetCodes());
  }
  if (failure) {
    FDialogs->ShowError(this, QStringLiteral("Could not save \"%1\": %2.")
                                  .arg(target, QString::fromLocal8Bit(failure.message().c_str())));
  }
}

void TForm1::Exit1Click() { QCoreApplication::quit(); }

void TForm1::CancelButtonClick() { QCoreApplication::quit(); }

QString TForm1::HomePage() { return QStringLiteral(TELLORA_HOME_PAGE); }

void TForm1::WebSite1Click() {
  if (!QDesktopServices::openUrl(QUrl::fromUserInput(HomePage()))) {
    FDialogs->ShowError(this, QStringLiteral("Could not open %1 in a web browser.").arg(HomePage()));
  }
}

void TForm1::About1Click() {
  if (FAbout != nullptr) FAbout->exec();
}

void TForm1::FormActivate() { LoadOptions(); }

void TForm1::hardwareButtonClick() {
  QString failure;
  {
    const TStatusText status(StatusBar1, QStringLiteral("Sending output to serial port..."));
    const TDisabledWhileBusy busy(hardwareButton);
    try {
      SendToHardware();
    } catch (const tellora::ECommError& error) {
      failure = QString::fromLocal8Bit(error.what());
    } catch (const tellora::EConvertError& error) {
      failure = QStringLiteral("Could not send to serial port \"%1\": %2")
                    .arg(QString::fromStdString(FCommSettings->Settings().Connector),
                         QString::fromStdString(error.Message));
    }
  }
  if (!failure.isEmpty()) FDialogs->ShowError(this, failure);
}

// The port is opened before the text is translated, so a port that cannot be opened leaves the
// output box as it was; it is closed however the command ends.
void TForm1::SendToHardware() {
  if (FCommSettings == nullptr) return;
  const tellora::TSerialSettings& settings = FCommSettings->Settings();
  const std::unique_ptr<tellora::TCommPort> port = tellora::OpenHardwarePort(settings);
  TranslateInput();
  tellora::SendToHardware(*port, Emulator->Codes(), settings);
}

// The check mark has already flipped when this runs.
void TForm1::EnableSerialPort1Click() {
  hardwareButton->setEnabled(EnableSerialPort1->isChecked());
  try {
    SaveOptions();
  } catch (const tellora::EIniWriteError& error) {
    FDialogs->ShowError(this, QString::fromStdString(error.what()));
  }
}

void TForm1::SerialPort1Click() {
  if (FCommSettings != nullptr) FCommSettings->exec();
}

void TForm1::SaveOptions() {
  tellora::TIniFile(tellora::DefaultIniPath())
      .WriteStrings(kOptionsSection, {{kEnableHardwareKey, EnableSerialPort1->isChecked() ? "1" : "0"}});
}

void TForm1::LoadOptions() {
  const bool enabled =
      tellora::TIniFile(tellora::DefaultIniPath()).ReadInteger(kOptionsSection, kEnableHardwareKey, 0) != 0;
  hardwareButton->setEnabled(enabled);
  EnableSerialPort1->setChecked(enabled);  // runs no click handler
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Guarded(&TForm1::FormActivate);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FPlaced) return;
  FPlaced = true;
  const QRect screenArea = screen()->availableGeometry();
  move(screenArea.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}
