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

#include "CommSettings.h"
#include "MainForm.h"
#include "app_test_support.h"
#include "ini_file.h"
#include "pty_speech_device.h"
#include "tellora/translator.hpp"

namespace {

// Gives the bytes the board should receive for a text: the allophone of each code in order, then
// the closing 0x01. An empty text gives 0x01 alone. It uses the program's own translator, so the
// tests check the sending and not the translation.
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

// Each test writes the options file it needs, calls StartWindow() and works the real window; the
// bytes then arrive at a simulated board whose port the file or the settings dialog names. The
// order matters: init() prepares the folder, the file's path and the board, the options must be
// written before the window starts, and cleanup() takes things down in reverse.
class TestHardware : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> folder;
  QString iniPath;
  std::unique_ptr<tellora::test::TPtySpeechDevice> board;
  // Owned by the window, so it is valid only while that window lives.
  test::TScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<TForm1> window;
  std::unique_ptr<tellora::TCommSettingsForm> settingsForm;

  // Looks a widget or action up by type and object name. A missing one ends the whole test run, so
  // callers may use the result without a null check.
  template <typename T>
  T* Find(const char* name) {
    T* found = window->findChild<T*>(QLatin1String(name));
    if (found == nullptr) qFatal("no %s in the window", name);
    return found;
  }
  QPushButton* HardwareButton() { return Find<QPushButton>("hardwareButton"); }
  QAction* EnableItem() { return Find<QAction>("EnableSerialPort1"); }
  QString Status() { return Find<QStatusBar>("StatusBar1")->currentMessage(); }
  QString Stored(const QString& section, const QString& key) {
    return QString::fromStdString(
        tellora::TIniFile(iniPath.toStdString())
            .ReadString(section.toStdString(), key.toStdString(), "<missing>"));
  }
  void WriteIni(const QByteArray& text) {
    QFile file(iniPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Start-up as the program does it, with the options file as it is now.
  void StartWindow() {
    auto scripted = std::make_unique<test::TScriptedDialogs>();
    // The plain pointer is kept before the ownership moves into the window; the tests read the
    // collected errors through it.
    dialogs = scripted.get();
    window = std::make_unique<TForm1>(nullptr, nullptr, std::move(scripted));
    Form1 = window.get();
    // The board's port is the one device on offer, so it comes last in the connector list.
    settingsForm = std::make_unique<tellora::TCommSettingsForm>(
        iniPath.toStdString(), window.get(),
        [this] { return std::vector<std::string>{board->PortPath()}; });
    CommSettingsForm = settingsForm.get();
    window->UseDialogs(CommSettingsForm, nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->FormActivate();  // the offscreen platform need not activate the window
  }
  // Sends as a click on Hardware does, and waits until the sending has ended.
  void SendText(const QString& text) {
    Find<QLineEdit>("Edit1")->setText(text);
    QTest::mouseClick(HardwareButton(), Qt::LeftButton);
    // The sending goes on after the click returns and needs the event loop, which this wait keeps
    // running, for at most 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(!window->CommandRunning(), 20000);
  }

 private slots:
  void init() {
    // Replacing the old folder deletes it, so no options file passes from one test or row to the
    // next.
    folder = std::make_unique<QTemporaryDir>();
    iniPath = folder->filePath("tellora.ini");
    // The window is not handed the path as the dialog is, so the variable has to be set before the
    // window is built.
    qputenv("TELLORA_CONFIG", QFile::encodeName(iniPath));
    board = std::make_unique<tellora::test::TPtySpeechDevice>();
  }

  void cleanup() {
    // The globals are cleared before the objects they point to are destroyed. The form goes before
    // the window it was built with, and the board last, as the form's device list refers to it.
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
    // Switching off stores an explicit 0 and does not remove the key.
    EnableItem()->trigger();
    QVERIFY(!HardwareButton()->isEnabled());
    QCOMPARE(Stored("ProgramOptions", "EnableHardware"), "0");
  }

  void activationReadsTheStoredOption_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("1") << QByteArray("1") << true;
    // Any number other than 0 that is tried here switches the hardware on; "yes" is not a number
    // and leaves it off.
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
    // Starts as true, so the check below fails if the timer never ran during the sending.
    bool buttonMeanwhile = true;
    // Queued before the click, so it fires when the command first lets waiting events run.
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
    // Queued first, because trigger() does not return until the dialog closes; this runs inside
    // the dialog's event loop.
    QTimer::singleShot(0, [] {
      const int index = CommSettingsForm->CommPortComboBox->count() - 1;  // the board
      CommSettingsForm->CommPortComboBox->setCurrentIndex(index);
      // Changing the index from code does not emit activated, so the pick is reported by hand.
      emit CommSettingsForm->CommPortComboBox->activated(index);
      CommSettingsForm->CancelButton->click();
    });
    Find<QAction>("SerialPort1")->trigger();  // shows the dialog modally until Cancel
    // Cancel wrote nothing, yet the sending below must reach the board through the cancelled pick.
    QCOMPARE(Stored("CommPortSettings", "Connector"), "<missing>");
    SendText("");
    QCOMPARE(tellora::test::Values(board->Received()), std::vector<std::uint8_t>{0x01});
  }

  // Each failure is told in plain words naming the device; the internal codes are kept for the
  // message's details.
  void failuresAreShownAndTheProgramGoesOn_data() {
    // message needs only to occur in the error shown, while detail must match whole; it is empty
    // when no system call failed.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::newRow("no such port") << QByteArray("Connector=/dev/tellora-no-such-port")
                                  << "Could not open serial port \"/dev/tellora-no-such-port\": "
                                     "No such file or directory"
                                  << "error code 8, system error 2 (ENOENT)";
    // The message names the device behind the port as well: COM99: is /dev/ttyS98, one lower.
    QTest::newRow("COM port without its device")
        << QByteArray("Connector=COM99:")
        << "Could not open serial port \"COM99:\" (/dev/ttyS98): No such file or directory"
        << "error code 8, system error 2 (ENOENT)";
    QTest::newRow("bit rate") << QByteArray("BAUDRate=fast")
                              << "Bits per second: 'fast' is not a valid integer value"
                              << "";
    QTest::newRow("data bits") << QByteArray("DataBits=")
                               << "Data bits: '' is not a valid integer value"
                               << "";
    // A pseudo-terminal carries 8 data bits without parity, so it cannot take this setting, though
    // a real port might.
    QTest::newRow("framing the line cannot carry")
        << QByteArray("Parity=Even\nDataBits=7") << "Could not apply the data bits 7 to serial port"
        << "error code 15, system error 22 (EINVAL)";
  }
  void failuresAreShownAndTheProgramGoesOn() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    // The row's lines follow the board's connector. A row with a Connector of its own thus gives
    // the key twice, and its expected message counts on the later one being used.
    WriteIni("[ProgramOptions]\nEnableHardware=1\n[CommPortSettings]\nConnector=" +
             QFile::encodeName(QString::fromStdString(board->PortPath())) + "\n" + settings + "\n");
    StartWindow();
    // A marker: if it is still there afterwards, the failure came before any translation reached
    // the field.
    Find<QLineEdit>("Edit2")->setText("before");
    SendText("Hello");
    QCOMPARE(dialogs->errors.size(), 1);
    QVERIFY2(dialogs->errors[0].contains(message), qPrintable(dialogs->errors[0]));
    // Catches codes such as "system error 2" that slip from the details into the plain message.
    QVERIFY2(!dialogs->errors[0].contains("error "), qPrintable(dialogs->errors[0]));
    QCOMPARE(dialogs->details[0], detail);
    QCOMPARE(Find<QLineEdit>("Edit2")->text(), "before");  // nothing translated
    QVERIFY(HardwareButton()->isEnabled());
    QCOMPARE(Status(), QString());
    // Not even the closing 0x01 goes out when the port could not be set up.
    QVERIFY(board->Received(50).empty());
  }

  // The window stays live while the codes go out with their delays; Esc stops the sending, which
  // still ends with 0x01 so that the chip falls quiet, and leaves the program running.
  void hardwareCanBeStopped() {
    // At 200 ms a code the sentence takes seconds, which leaves time to stop it midway.
    WriteIni("[ProgramOptions]\nEnableHardware=1\n[CommPortSettings]\nConnector=" +
             QFile::encodeName(QString::fromStdString(board->PortPath())) + "\nWriteDelay=200\n");
    StartWindow();
    const std::vector<std::uint8_t> whole = BytesFor("Hello, world, how are you today?");
    Find<QLineEdit>("Edit1")->setText("Hello, world, how are you today?");
    // SendText() would wait for the end, so the click is made directly and the checks below run
    // while the codes are still going out.
    QTest::mouseClick(HardwareButton(), Qt::LeftButton);
    QVERIFY(window->CommandRunning());
    QCOMPARE(Status(), "Sending output to serial port...");
    QVERIFY(!HardwareButton()->isEnabled());
    QCOMPARE(Find<QPushButton>("Button1")->text(), "&Stop");
    QTRY_VERIFY(!board->Received(20).empty());  // the first code is out
    QTimer::singleShot(0, [this] { QTest::keyClick(window.get(), Qt::Key_Escape); });
    // If Esc had closed the program, exec() would have returned earlier and with another value
    // than 7.
    QTimer::singleShot(1500, [] { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 7);  // the program goes on
    QVERIFY(!window->CommandRunning());
    const std::vector<std::uint8_t> sent = tellora::test::Values(board->Received());
    // At least one code and the closing 0x01, but fewer bytes than the whole text takes.
    QVERIFY2(sent.size() >= 2 && sent.size() < whole.size(),
             qPrintable(QString::number(sent.size())));
    // The last byte is left out of the comparison, as it is the closing 0x01. Of 5 bytes sent, the
    // first 4 must equal the first 4 expected.
    QVERIFY(std::equal(sent.begin(), sent.end() - 1,
                       whole.begin()));  // the codes in order, up to the stop
    QCOMPARE(int(sent.back()), 0x01);
    QVERIFY(HardwareButton()->isEnabled());
    QCOMPARE(Status(), QString());
    QVERIFY(dialogs->errors.isEmpty());
  }

  void anOptionThatCannotBeStoredIsReported() {
    StartWindow();
    // Made only after the start, so the window comes up normally and just the storing fails.
    QDir().mkpath(iniPath);  // a folder where the file should be
    EnableItem()->trigger();
    QCOMPARE(dialogs->errors.size(), 1);
    QVERIFY(dialogs->errors[0].startsWith("Unable to write to " + iniPath));
    QDir().rmdir(iniPath);
  }
};

// This main creates the QApplication that the window and its dialogs need.
QTEST_MAIN(TestHardware)
#include "hardware_test.moc"
