// The Allophones window, opened from the main window's Options menu and driven as a user does:
// clicks on allophones, typing in the code line, and its actions into a recording sound output
// (instant, or at the pace of real sound through SDL's silent driver), a real file, the clipboard
// and a simulated speech board on a pseudo-terminal.
#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "Allophones.h"
#include "MainForm.h"
#include "app_test_support.h"
#include "pty_speech_device.h"
#include "sdl_output.h"

class TestAllophones : public QObject {
  Q_OBJECT

  test::TRecordingOutput* audio = nullptr;
  test::TScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<TForm1> window;
  TAllophonesForm* form = nullptr;

  void Click(const QString& name) {
    QPushButton* button = form->AllophoneButton(name);
    QVERIFY2(button != nullptr, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void Type(const QString& text) {
    form->CodeLine->clear();
    QTest::keyClicks(form->CodeLine, text);
  }
  void WaitForQuiet() {
    QTRY_COMPARE_WITH_TIMEOUT(form->SpeakButton->text(), QString("&Speak"), 20000);
  }
  void Open(std::shared_ptr<const tellora::SampleVoice> voice,
            std::unique_ptr<tellora::AudioOutput> device) {
    cleanup();
    auto recording = std::make_unique<test::TRecordingOutput>(std::move(device));
    audio = recording.get();
    auto scripted = std::make_unique<test::TScriptedDialogs>();
    dialogs = scripted.get();
    window = std::make_unique<TForm1>(std::move(voice), std::move(recording), std::move(scripted));
    window->show();
    test::WhenModalOpens<TAllophonesForm>(
        [](TAllophonesForm* opened) { opened->CloseButton->click(); });
    window->findChild<QAction*>("Allophones1")->trigger();
    form = window->findChild<TAllophonesForm*>();
    QVERIFY(form != nullptr);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
  }

 private slots:
  // The window as Options > Allophones... opens it, over the main window's engine.
  void init() { Open(test::TestVoice(), nullptr); }
  void cleanup() {
    form = nullptr;
    window.reset();
  }

  void everyAllophoneHasAButtonInTheGroupOfItsClass() {
    const QList<QPushButton*> buttons =
        form->findChildren<QPushButton*>(QRegularExpression("^Allophone_"));
    QCOMPARE(buttons.size(), 64);
    const struct {
      const char* name;
      const char* text;
      const char* group;
      const char* tip;
    } rows[] = {
        {"HH1", "HH1\nhe", "Aspirates", "HH1 as in \"he\": 130 ms (code 27, 0x1B)"},
        {"OY", "OY\nboy", "Diphthongs", "OY as in \"boy\": 420 ms (code 5, 0x05)"},
        {"KK2", "KK2\nspeak", "Stops", "KK2 as in \"speak\": 190 ms (code 41, 0x29)"},
        {"ER1", "ER1\nletter", "R-coloured vowels", "ER1 as in \"letter\": 160 ms (code 51, 0x33)"},
        {"PA5", "PA5\n200 ms", "Pauses", "PA5: a pause of 200 ms (code 4, 0x04)"},
    };
    for (const auto& row : rows) {
      QPushButton* button = form->AllophoneButton(row.name);
      QVERIFY2(button != nullptr, row.name);
      QCOMPARE(button->text(), QString(row.text));
      QCOMPARE(qobject_cast<QGroupBox*>(button->parentWidget())->title(), QString(row.group));
      QCOMPARE(button->toolTip(), QString(row.tip));
    }
    // Nothing to act on yet.
    for (QPushButton* action :
         {form->SpeakButton, form->SaveButton, form->SendButton, form->CopyButton})
      QVERIFY(!action->isEnabled());
  }

  // On a screen narrower than the groups (the offscreen screen is 800 pixels wide) the window stays
  // on the screen and the groups scroll.
  void theWindowFitsTheScreen() {
    const QSize room = form->screen()->availableGeometry().size();
    QVERIFY2(form->width() <= room.width() && form->height() <= room.height(),
             qPrintable(QString("%1x%2").arg(form->width()).arg(form->height())));
  }

  void aClickPlaysTheAllophoneAndAddsItToTheCodeLine() {
    for (const char* name : {"HH1", "EH", "LL", "AX", "OW", "PA4"}) {
      Click(name);
      WaitForQuiet();
    }
    QCOMPARE(form->CodeLine->text(), "HH1 EH LL AX OW PA4");
    QCOMPARE(audio->plays.size(), std::size_t{6});
    QCOMPARE(audio->Frames(), 6 * test::kTestSampleFrames);
    // Typed on, then clicked on: a blank keeps the words apart.
    QTest::keyClicks(form->CodeLine, ",");
    Click("AA");
    QCOMPARE(form->CodeLine->text(), "HH1 EH LL AX OW PA4,AA");
    QTest::keyClicks(form->CodeLine, "x");
    Click("AA");
    QCOMPARE(form->CodeLine->text(), "HH1 EH LL AX OW PA4,AAx AA");
    QTest::mouseClick(form->ClearButton, Qt::LeftButton);
    QCOMPARE(form->CodeLine->text(), "");
  }

  void aWordThatIsNoAllophoneIsNamedAndStopsTheActions() {
    Type("hh1 HX eh");
    QCOMPARE(form->CodeLineMessage->text(), "unknown allophone \"HX\" (nearest: AX)");
    QVERIFY(!form->SpeakButton->isEnabled());
    QTest::keyClick(form->CodeLine, Qt::Key_Return);
    QCOMPARE(audio->plays.size(), std::size_t{0});
    Type("hh1 HH2 eh");
    QCOMPARE(form->CodeLineMessage->text(), "");
    QVERIFY(form->SpeakButton->isEnabled());
    QVERIFY(!form->SendButton->isEnabled());  // the serial port is not enabled
  }

  void theCodeLineIsSpokenSavedAndCopied() {
    Type("HH1 0x07 45");
    QTest::keyClick(form->CodeLine, Qt::Key_Return);  // Enter speaks
    WaitForQuiet();
    QCOMPARE(audio->Frames(), 3 * test::kTestSampleFrames);
    QTest::mouseClick(form->SpeakButton, Qt::LeftButton);
    WaitForQuiet();
    QCOMPARE(audio->Frames(), 6 * test::kTestSampleFrames);

    QTemporaryDir folder;
    dialogs->answerFile = [&folder](QFileDialog&) { return folder.filePath("hello"); };
    QTest::mouseClick(form->SaveButton, Qt::LeftButton);
    const QByteArray wav = test::ContentsOf(folder.filePath("hello.wav"));
    QCOMPARE(wav.size(), qsizetype(44 + 3 * test::kTestSampleFrames * 2));
    QVERIFY(dialogs->errors.isEmpty());

    dialogs->answerFile = [](QFileDialog&) { return QStringLiteral("/nonexistent/folder/x.wav"); };
    QTest::mouseClick(form->SaveButton, Qt::LeftButton);
    QCOMPARE(dialogs->errors.size(), 1);
    QVERIFY2(dialogs->errors[0].startsWith("Could not save \"/nonexistent/folder/x.wav\""),
             qPrintable(dialogs->errors[0]));

    QTest::mouseClick(form->CopyButton, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(),
             "#include <stdint.h>\n\n/* HH1 0x07 45 */\nconst uint8_t hh1_0x07_45[] = {\n    0x1B, "
             "0x07, 0x2D,\n};\n");
  }

  // Send uses the serial settings in effect: each code, its wait, then 0x01.
  void theCodeLineIsSentToTheHardware() {
    tellora::test::TPtySpeechDevice board;
    tellora::TSerialSettings settings;
    settings.Connector = board.PortPath();
    settings.WriteDelayMs = 0;
    form->UseSerialSettings(&settings);
    Type("HH1 EH PA1");
    QVERIFY(form->SendButton->isEnabled());
    QTest::mouseClick(form->SendButton, Qt::LeftButton);
    QCOMPARE(tellora::test::Values(board.Received()), (std::vector<std::uint8_t>{27, 7, 0, 1}));
    QTRY_COMPARE(form->SendButton->text(), QString("Send to &Hardware"));

    settings.Connector = "/dev/tellora-no-such-port";
    QTest::mouseClick(form->SendButton, Qt::LeftButton);
    QCOMPARE(dialogs->errors.size(), 1);
    QVERIFY2(dialogs->errors[0].contains("/dev/tellora-no-such-port"),
             qPrintable(dialogs->errors[0]));
    form->UseSerialSettings(nullptr);
    QVERIFY(!form->SendButton->isEnabled());
  }

  // Sound and sending take their time while the window stays live: Speak and Send turn into their
  // own Stop, a click on an allophone cuts the sound before it short, and closing the window ends
  // both at once.
  void whileItSpeaksOrSendsTheWindowAnswersAndStops() {
    Open(test::SlowTestVoice(), std::make_unique<tellora::TSdlOutput>());  // half a second a code
    Type("HH1 EH LL AX OW PA4 HH1 EH LL AX OW");
    QTest::mouseClick(form->SpeakButton, Qt::LeftButton);
    QCOMPARE(form->SpeakButton->text(), QString("&Stop"));
    QTRY_VERIFY(audio->Frames() > 0);
    QTest::mouseClick(form->SpeakButton, Qt::LeftButton);
    WaitForQuiet();
    QVERIFY(audio->Stops() >= 1);
    QVERIFY(audio->Frames() < 3 * 11025);

    QTest::mouseClick(form->SpeakButton, Qt::LeftButton);
    QTRY_COMPARE(audio->plays.size(), std::size_t{2});
    QElapsedTimer clock;
    clock.start();
    Click("EH");  // cuts the five seconds of the line short; the EH plays whole
    WaitForQuiet();
    QCOMPARE(audio->plays.size(), std::size_t{3});
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));

    tellora::test::TPtySpeechDevice board;
    tellora::TSerialSettings settings;
    settings.Connector = board.PortPath();
    settings.WriteDelayMs = 1000;  // a second after each of eleven codes
    form->UseSerialSettings(&settings);
    QTest::mouseClick(form->SendButton, Qt::LeftButton);
    QCOMPARE(form->SendButton->text(), QString("Stop Sen&ding"));
    QTest::mouseClick(form->SpeakButton, Qt::LeftButton);  // sound and sending at once
    QTRY_VERIFY(audio->Frames() > 0);
    clock.restart();
    form->CloseButton->click();
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(form->isHidden());
    QCOMPARE(form->SpeakButton->text(), QString("&Speak"));
    QCOMPARE(form->SendButton->text(), QString("Send to &Hardware"));
    QVERIFY(tellora::test::Values(board.Received()).size() < 12);
    QVERIFY(dialogs->errors.isEmpty());
  }
};

QTEST_MAIN(TestAllophones)
#include "allophones_test.moc"
