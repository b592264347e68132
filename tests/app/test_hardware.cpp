// The Hardware button and the serial menu items of the main window, with the serial settings
// dialog, an options file in a temporary folder and a simulated speech board on a pseudo-terminal.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "MainForm.h"
#include "app_test_support.h"
#include "CommSettings.h"
#include "ini_file.h"
#include "pty_speech_device.h"
#include "tellora/translator.hpp"

namespace {

// Computes the bytes the board should get: the allophone of each translated code, then a closing
// 0x01. For an empty text that leaves 0x01 alone, the case
// hardwareUsesAConnectorPickedAndCancelled spells out by hand.
std::vector<std::uint8_t> BytesFor(const QString& text) {
  tellora::Translator translator;
  tellora::CodeString codes;
  translator.Translate(text.toStdString(), codes);
  std::vector<std::uint8_t> bytes;
  for (const tellora::Code& code : codes) bytes.push_back(code.allophone);
  bytes.push_back(0x01);
  return bytes;
}

}  // namespace

class TestHardware : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> folder;
  QString iniPath;
  std::unique_ptr<tellora::test::TPtySpeechDevice> board;
  // Borrowed from the window, which owns the scripted dialogs. It is null until the first
  // StartWindow and must not be used after cleanup.
  test::TScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<TForm1> window;
  std::unique_ptr<tellora::TCommSettingsForm> settingsForm;

  template <typename T>
  T* Find(const char* name) {
    // Looks up by object name and type together. A miss ends the test program through qFatal, so
    // callers may use the result without a null check.
    T* found = window->findChild<T*>(QLatin1String(name));
    if (found == nullptr) qFatal("no %s in the window", name);
    return found;
  }
  QPushButton* HardwareButton() { return Find<QPushButton>("hardwareButton"); }
  QAction* EnableItem() { return Find<QAction>("EnableSerialPort1"); }
  QString Status() { return Find<QStatusBar>("StatusBar1")->currentMessage(); }
  QString Stored(const QString& section, const QString& key) {
    // Opens the file anew at each call, so it sees what the program has really stored, not a value
    // held in memory. The default tells an absent key from an empty one.
    return QString::fromStdString(tellora::TIniFile(iniPath.toStdString())
                                      .ReadString(section.toStdString(), key.toStdString(), "<missing>"));
  }
  // Replaces the whole options file. Call it before StartWindow, since the stored values are read
  // at start-up; the QFile closes on return, so the text is on disk by then.
  void WriteIni(const QByteArray& text) {
    QFile file(iniPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Start-up as the program does it, with the options file as it is now.
  void StartWindow() {
    auto scripted = std::make_unique<test::TScriptedDialogs>();
    // The raw pointer has to be taken before the move below empties the unique_ptr.
    dialogs = scripted.get();
    window = std::make_unique<TForm1>(nullptr, nullptr, std::move(scripted));
    Form1 = window.get();
    // The port list holds just the board's path, so the board is the last entry of the combo box,
    // which the connector test relies on.
    settingsForm = std::make_unique<tellora::TCommSettingsForm>(
        iniPath.toStdString(), window.get(), std::vector<std::string>{board->PortPath()});
    CommSettingsForm = settingsForm.get();
    window->UseDialogs(CommSettingsForm, nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->FormActivate();  // the offscreen platform need not activate the window
  }
  void SendText(const QString& text) {
    // The click works only while the button is enabled, so tests that send must store
    // EnableHardware=1 before StartWindow.
    Find<QLineEdit>("Edit1")->setText(text);
    QTest::mouseClick(HardwareButton(), Qt::LeftButton);
  }

 private slots:
  // Prepares the folder and the board but opens no window, so that each test can write its options
  // first. The environment variable is set here because the window is given no path of its own,
  // while the settings dialog gets iniPath directly.
  void init() {
    folder = std::make_unique<QTemporaryDir>();
    iniPath = folder->filePath("tellora.ini");
    qputenv("TELLORA_CONFIG", QFile::encodeName(iniPath));
    board = std::make_unique<tellora::test::TPtySpeechDevice>();
  }

  void cleanup() {
    // The dialog goes before the window it was created with: as a Qt child it would otherwise be
    // deleted by the window and again by its unique_ptr. The global pointers are cleared so that
    // none outlives its object.
    CommSettingsForm = nullptr;
    settingsForm.reset();
    Form1 = nullptr;
    window.reset();
    board.reset();
  }

  void enableSerialPortSwitchesTheButtonAndIsStored() {
    StartWindow();
    QVERIFY(!HardwareButton()->isEnabled());
    QVERIFY(!EnableItem()->isChecked());
    EnableItem()->trigger();
    QVERIFY(HardwareButton()->isEnabled());
    QCOMPARE(Stored("ProgramOptions", "EnableHardware"), "1");
    EnableItem()->trigger();
    QVERIFY(!HardwareButton()->isEnabled());
    QCOMPARE(Stored("ProgramOptions", "EnableHardware"), "0");
  }

  void activationReadsTheStoredOption_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("1") << QByteArray("1") << true;
    // Not just 1 switches the hardware on: 7 does too, while text that is no number, as in the
    // last row, counts as off.
    QTest::newRow("7") << QByteArray("7") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("yes") << QByteArray("yes") << false;
  }
  void activationReadsTheStoredOption() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, enabled);
    WriteIni("[ProgramOptions]\nEnableHardware=" + stored + "\n");
    StartWindow();
    QCOMPARE(HardwareButton()->isEnabled(), enabled);
    QCOMPARE(EnableItem()->isChecked(), enabled);
  }

  void hardwareSendsTheCodesThenPA2() {
    WriteIni("[ProgramOptions]\nEnableHardware=1\n[CommPortSettings]\nConnector=" +
             QFile::encodeName(QString::fromStdString(board->PortPath())) + "\nWriteDelay=20\n");
    StartWindow();
    // The one pass of waiting events inside the command sees its status and the button off.
    QString statusMeanwhile;
    // Starts as the opposite of what is expected, so the test fails if the timer never runs during
    // the command.
    bool buttonMeanwhile = true;
    QTimer::singleShot(0, [&] {
      statusMeanwhile = Status();
      buttonMeanwhile = HardwareButton()->isEnabled();
    });
    SendText("Hello 7.");
    QCOMPARE(tellora::test::Values(board->Received()), BytesFor("Hello 7."));
    QCOMPARE(statusMeanwhile, "Sending output to serial port...");
    QVERIFY(!buttonMeanwhile);
    QVERIFY(Find<QLineEdit>("Edit2")->text().startsWith("0x"));
    QVERIFY(HardwareButton()->isEnabled());
    QCOMPARE(Status(), QString());
    QVERIFY(dialogs->errors.isEmpty());
  }

  void hardwareUsesAConnectorPickedAndCancelled() {
    WriteIni("[ProgramOptions]\nEnableHardware=1\n[CommPortSettings]\nWriteDelay=0\n");
    StartWindow();
    QTimer::singleShot(0, [] {
      // Runs inside the modal dialog's own event loop, which is why it is queued before the menu
      // item is triggered.
      const int index = CommSettingsForm->CommPortComboBox->count() - 1;  // the board
      CommSettingsForm->CommPortComboBox->setCurrentIndex(index);
      // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
      // the signal is sent by hand.
      emit CommSettingsForm->CommPortComboBox->activated(index);
      CommSettingsForm->CancelButton->click();
    });
    Find<QAction>("SerialPort1")->trigger();  // shows the dialog modally until Cancel
    // Cancel leaves the file without a connector, yet the choice holds for this run: the empty
    // text below has no codes, and its lone 0x01 still reaches the board.
    QCOMPARE(Stored("CommPortSettings", "Connector"), "<missing>");
    SendText("");
    QCOMPARE(tellora::test::Values(board->Received()), std::vector<std::uint8_t>{0x01});
  }

  void failuresAreShownAndTheProgramGoesOn_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("message");
    // The test writes the board's Connector first and this row's after it in the same section; the
    // message names the second, so the later line counts.
    QTest::newRow("no such port") << QByteArray("Connector=/dev/tellora-no-such-port")
                                  << "Could not open serial port \"/dev/tellora-no-such-port\": "
                                     "No such file or directory (error 8)";
    QTest::newRow("bit rate") << QByteArray("BAUDRate=fast")
                              << "Bits per second: 'fast' is not a valid integer value";
    QTest::newRow("data bits") << QByteArray("DataBits=")
                               << "Data bits: '' is not a valid integer value";
    // The numbers are valid here and the port opens; it is the pseudo-terminal that does not take
    // the framing.
    QTest::newRow("framing the line cannot carry")
        << QByteArray("Parity=Even\nDataBits=7")
        << "Could not apply the data bits 7 to serial port";
  }
  void failuresAreShownAndTheProgramGoesOn() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, message);
    WriteIni("[ProgramOptions]\nEnableHardware=1\n[CommPortSettings]\nConnector=" +
             QFile::encodeName(QString::fromStdString(board->PortPath())) + "\n" + settings + "\n");
    StartWindow();
    // A marker text: if the command got as far as the translation, the hex list would replace it.
    Find<QLineEdit>("Edit2")->setText("before");
    SendText("Hello");
    QCOMPARE(dialogs->errors.size(), 1);
    QVERIFY2(dialogs->errors[0].contains(message), qPrintable(dialogs->errors[0]));
    QCOMPARE(Find<QLineEdit>("Edit2")->text(), "before");  // nothing translated
    QVERIFY(HardwareButton()->isEnabled());
    QCOMPARE(Status(), QString());
    QVERIFY(board->Received(50).empty());
  }

  void anOptionThatCannotBeStoredIsReported() {
    StartWindow();
    // A folder at this path cannot be opened as a file for writing, whatever rights the user
    // running the test has.
    QDir().mkpath(iniPath);  // a folder where the file should be
    EnableItem()->trigger();
    QCOMPARE(dialogs->errors.size(), 1);
    QVERIFY(dialogs->errors[0].startsWith("Unable to write to " + iniPath));
    QDir().rmdir(iniPath);
  }
};

// Supplies main with a QApplication. The moc file is included below because a class with Q_OBJECT
// is defined in this source file.
QTEST_MAIN(TestHardware)
#include "test_hardware.moc"
