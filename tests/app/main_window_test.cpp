// The main window and the About box, driven like a user would: clicks, keys, menu items.
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <sys/stat.h>

#include "About.h"
#include "Allophones.h"
#include "Background.h"
#include "MainForm.h"
#include "ProgramIcon.h"
#include "StartupNotice.h"
#include "UserGuide.h"
#include "app_test_support.h"
#include "ini_file.h"
#include "sdl_output.h"
#include "tellora/translator.hpp"
#include "tellora/version.h"

namespace {

// The hex list that `tellora hex` prints for the same text.
QString HexOf(const QString& text) {
  tellora::Translator translator;
  tellora::CodeString codes;
  translator.Translate(text.toStdString(), codes);
  return QString::fromStdString(tellora::HexList(codes));
}

// Runs the event loop with action in it for up to ms; true when the program was asked to end.
bool EndsProgram(const std::function<void()>& action, int ms = 5000) {
  QTimer::singleShot(0, action);
  QTimer::singleShot(ms, [] { QCoreApplication::exit(1); });
  return QCoreApplication::exec() == 0;
}

// Notes the addresses handed to the web browser.
class TBrowser : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;
  Q_INVOKABLE void open(const QUrl& url) { opened << url; }
};

// Notes the status line's text each time it is painted, so that a test sees what was on screen.
class TPaintWatcher : public QObject {
 public:
  TPaintWatcher(QStatusBar* bar, QString& painted) : FBar(bar), FPainted(painted) {
    bar->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) FPainted = FBar->currentMessage();
    return false;
  }

 private:
  QStatusBar* FBar;
  QString& FPainted;
};

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

  test::TRecordingOutput* audio = nullptr;
  test::TScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<TForm1> window;

  template <typename T>
  T* Find(const char* name) {
    T* found = window->findChild<T*>(QLatin1String(name));
    if (found == nullptr) qFatal("no %s in the window", name);
    return found;
  }
  QLineEdit* Input() { return Find<QLineEdit>("Edit1"); }
  QLineEdit* Output() { return Find<QLineEdit>("Edit2"); }
  QPushButton* SpeakButton() { return Find<QPushButton>("Button1"); }
  QString Status() { return Find<QStatusBar>("StatusBar1")->currentMessage(); }
  static bool BusyCursorShown() {
    return QApplication::overrideCursor() != nullptr &&
           QApplication::overrideCursor()->shape() == Qt::BusyCursor;
  }
  // A new window whose sound goes through SDL (its dummy driver in the tests) at the pace of
  // real sound, with a voice slow enough to be stopped.
  void UseSlowSound() {
    cleanup();
    auto output = std::make_unique<test::TRecordingOutput>(std::make_unique<tellora::TSdlOutput>());
    audio = output.get();
    auto scripted = std::make_unique<test::TScriptedDialogs>();
    dialogs = scripted.get();
    window =
        std::make_unique<TForm1>(test::SlowTestVoice(), std::move(output), std::move(scripted));
    Form1 = window.get();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }
  // Starts speaking the text as a click on Speak does, and returns while it speaks.
  void StartSpeaking(const QString& text) {
    Input()->setText(text);
    QTest::mouseClick(SpeakButton(), Qt::LeftButton);
  }
  void WaitForTheCommandToEnd() { QTRY_VERIFY_WITH_TIMEOUT(!window->CommandRunning(), 20000); }
  void Speak(const QString& text) {
    StartSpeaking(text);
    WaitForTheCommandToEnd();
  }
  void ExpectIdle() {
    QVERIFY(!window->CommandRunning());
    QCOMPARE(Status(), QString());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(SpeakButton()->text(), QString("&Speak"));
    QVERIFY(Find<QAction>("TestPhonemes2")->isEnabled());
    QVERIFY(Find<QAction>("Allophones1")->isEnabled());
    QVERIFY(Find<QAction>("Save1")->isEnabled());
  }

  void StartWindow() {
    auto recordingOutput = std::make_unique<test::TRecordingOutput>();
    auto scriptedDialogs = std::make_unique<test::TScriptedDialogs>();
    audio = recordingOutput.get();
    dialogs = scriptedDialogs.get();
    window = std::make_unique<TForm1>(test::TestVoice(), std::move(recordingOutput),
                                      std::move(scriptedDialogs));
    Form1 = window.get();
    AboutForm = new TAboutForm(window.get());
    window->UseDialogs(nullptr, AboutForm);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

 private slots:
  // Each test starts without options; a restart within one keeps them.
  void init() {
    QFile::remove(QFile::decodeName(qgetenv("TELLORA_CONFIG")));
    StartWindow();
  }

  void cleanup() {
    window.reset();
    Form1 = nullptr;
    AboutForm = nullptr;
  }

  void startsWithItsDesign() {
    QCOMPARE(window->windowTitle(), QString("Tellora - SP0256/CTS256 Emulator"));
    QCOMPARE(window->minimumSize(), window->maximumSize());  // not resizable
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(Output()->isReadOnly());
    QVERIFY(!Find<QPushButton>("hardwareButton")->isEnabled());
    QVERIFY(Find<QPushButton>("hardwareButton")->toolTip().contains("Enable Serial Port"));
    QVERIFY(Find<QAction>("EnableSerialPort1")->isCheckable());
    QVERIFY(!Find<QLabel>("NoticeLabel")->isVisible());  // nothing to warn of
  }

  // What is typed at start-up lands in the input box; Tab goes round in the designed order.
  void typingStartsInTheInputBox() {
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(QApplication::focusWidget(), Input());
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "Hi there");  // to whatever has the focus
    QCOMPARE(Input()->text(), QString("Hi there"));
    QVERIFY(audio->plays.empty());  // the blank went into the text, not onto Speak
    const QStringList expected = {"Button1", "Edit2", "CancelButton", "Edit1"};  // Hardware is off
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
  }

  // The arrangement stays whole, unclipped and in proportion with small and large desktop fonts.
  void staysWholeWithAnyFontSize_data() {
    QTest::addColumn<int>("fontPixels");
    QTest::newRow("11 px, as designed") << 11;
    QTest::newRow("16 px") << 16;
    QTest::newRow("28 px") << 28;
  }
  void staysWholeWithAnyFontSize() {
    QFETCH(int, fontPixels);
    const QFont desktopFont = QApplication::font();
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(desktopFont); });
    QFont font = desktopFont;
    font.setPixelSize(fontPixels);
    QApplication::setFont(font);
    TForm1 scaled(nullptr, nullptr, std::make_unique<test::TScriptedDialogs>());
    scaled.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scaled));
    for (const char* name :
         {"Edit1", "Edit2", "Button1", "hardwareButton", "CancelButton", "Label1", "Label2"}) {
      auto* control = scaled.findChild<QWidget*>(name);
      const QRect place(control->mapTo(&scaled, QPoint(0, 0)), control->size());
      QVERIFY2(scaled.rect().contains(place), name);
      QVERIFY2(control->width() >= control->sizeHint().width(), name);
      QVERIFY2(control->height() >= control->sizeHint().height(), name);
    }
    // The input box is still about five Speak buttons wide, as designed (377 to 75 pixels).
    const double ratio = double(scaled.findChild<QWidget*>("Edit1")->width()) /
                         scaled.findChild<QWidget*>("Button1")->width();
    QVERIFY2(ratio > 4.0 && ratio < 6.0, qPrintable(QString::number(ratio)));
  }

  void speakShowsTheHexList_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("words and punctuation") << "Hello, world.";
    QTest::newRow("Latin-1 letters") << QString::fromUtf8("Caf\u00e9 \u00a3");
    QTest::newRow("beyond Latin-1") << QString::fromUtf8("\u20ac \u4e2d");
  }
  void speakShowsTheHexList() {
    QFETCH(QString, text);
    Speak("something else first");
    Speak(text);
    QCOMPARE(Output()->text(), HexOf(text));
    QVERIFY(Output()->text().startsWith("0x"));
    Speak(text);  // the list is replaced, not added to
    QCOMPARE(Output()->text(), HexOf(text));
  }

  void speakOnEmptyBoxClearsOutputAndPlaysNothing() {
    Speak("Hello");
    audio->plays.clear();
    const std::size_t heard = audio->Frames();
    StartSpeaking("");
    ExpectIdle();  // at once: there is nothing to wait for
    QCOMPARE(Output()->text(), QString());
    QVERIFY(audio->plays.empty());
    QCOMPARE(audio->Frames(), heard);
  }

  void speakPlaysTheCodesWithStatusAndBusyCursor() {
    Speak("Hello");
    const int codes = HexOf("Hello").count("0x");
    QCOMPARE(audio->Frames(), codes * test::kTestSampleFrames);  // the sample of every code
    QCOMPARE(int(audio->plays.size()), 1);
    QCOMPARE(audio->plays[0].status, QString("Speaking..."));
    QVERIFY(audio->plays[0].busyCursor);
    ExpectIdle();
  }

  // While it speaks the window is live: Speak reads Stop, the status text and the busy cursor
  // stay, also when a menu item comes under the pointer, and the other commands wait.
  void whileSpeakingTheWindowAnswersAndKeepsItsStatus() {
    UseSlowSound();
    StartSpeaking("Hello, world");
    QVERIFY(window->CommandRunning());
    QCOMPARE(SpeakButton()->text(), QString("&Stop"));
    QCOMPARE(Status(), QString("Speaking..."));
    QVERIFY(BusyCursorShown());
    QVERIFY(!Find<QAction>("TestPhonemes2")->isEnabled());
    QVERIFY(!Find<QAction>("Allophones1")->isEnabled());  // it speaks through the same engine
    QVERIFY(!Find<QAction>("Save1")->isEnabled());
    // A menu opened and walked through with the keys sends the status line its items' tips.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);  // closes the menu only
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QCOMPARE(Status(), QString("Speaking..."));
    QVERIFY(window->CommandRunning());
    QTest::mouseClick(SpeakButton(), Qt::LeftButton);
    WaitForTheCommandToEnd();
    ExpectIdle();
  }

  // Stop, Esc and Cancel end the speech at once and leave the program running.
  void stopEndsTheSpeechAtOnce_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Stop") << "Stop";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("Esc in the input box") << "Esc in Edit1";
    QTest::newRow("Enter in the input box") << "Enter in Edit1";
    QTest::newRow("Cancel") << "Cancel";
  }
  void stopEndsTheSpeechAtOnce() {
    QFETCH(QString, how);
    UseSlowSound();
    StartSpeaking("Hello, world, and more words to say");  // half a second per code: many seconds
    QTRY_VERIFY(audio->Frames() > 0);
    // The loop runs for two seconds while the stop is given in it: the program must not end.
    QVERIFY(!EndsProgram(
        [&] {
          if (how == "Stop") QTest::mouseClick(SpeakButton(), Qt::LeftButton);
          if (how == "Esc") QTest::keyClick(window.get(), Qt::Key_Escape);
          if (how == "Esc in Edit1") QTest::keyClick(Input(), Qt::Key_Escape);
          if (how == "Enter in Edit1") QTest::keyClick(Input(), Qt::Key_Return);
          if (how == "Cancel") QTest::mouseClick(Find<QPushButton>("CancelButton"), Qt::LeftButton);
        },
        2000));
    QVERIFY(audio->Stops() >= 1);
    ExpectIdle();
    QVERIFY(window->isVisible());
    QVERIFY(dialogs->errors.isEmpty());
    // and it speaks again
    StartSpeaking("Hi");
    QVERIFY(window->CommandRunning());
  }

  void testPhonemesPlaysAllAndLeavesTheBoxesAlone() {
    Speak("Hello");
    const QString output = Output()->text();
    Input()->setText("something new");
    audio->plays.clear();
    const std::size_t heard = audio->Frames();
    Find<QAction>("TestPhonemes2")->trigger();
    WaitForTheCommandToEnd();
    QCOMPARE(audio->Frames() - heard, 64 * test::kTestSampleFrames);
    QCOMPARE(int(audio->plays.size()), 1);
    QCOMPARE(audio->plays[0].status, QString("Testing Phonemes..."));
    QVERIFY(audio->plays[0].busyCursor);
    QCOMPARE(Input()->text(), QString("something new"));
    QCOMPARE(Output()->text(), output);
    ExpectIdle();
  }

  // Chosen from its menu, Test Phonemes closes the menu and paints its status text before the
  // first allophone starts; Esc stops it.
  void testPhonemesShowsItsStatusBeforeTheFirstSound() {
    UseSlowSound();
    const TPaintWatcher watcher(Find<QStatusBar>("StatusBar1"), audio->paintedStatus);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() == Find<QMenu>("Options1"));
    QCOMPARE(Find<QMenu>("Options1")->activeAction(), Find<QAction>("TestPhonemes2"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    QCOMPARE(int(audio->plays.size()), 1);
    QCOMPARE(audio->plays[0].paintedStatus, QString("Testing Phonemes..."));
    QVERIFY(!audio->plays[0].menuOpen);
    QVERIFY(window->CommandRunning());
    // It says which allophone is being heard, in turn.
    QTRY_COMPARE(Status(), QString("Testing Phonemes... 1 of 64: PA1, a pause of 10 ms"));
    QTRY_COMPARE(Status(), QString("Testing Phonemes... 2 of 64: PA2, a pause of 30 ms"));
    window->activateWindow();  // as the desktop does once the menu has gone; offscreen does not
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    WaitForTheCommandToEnd();
    ExpectIdle();
    QVERIFY(window->isVisible());
  }

  // Without a sound device the commands run through silent, with no box to answer: the status
  // line keeps saying that nothing will be heard.
  void withoutSoundTheCommandsStaySilent() {
    audio->failOpen = true;
    const auto notice = [this] { return Find<QLabel>("NoticeLabel"); };
    Speak("Hello");
    QCOMPARE(Output()->text(), HexOf("Hello"));
    ExpectIdle();
    QVERIFY(notice()->isVisible());
    QCOMPARE(notice()->text(), QString("No sound"));
    QVERIFY2(notice()->toolTip().contains("ALSA: Couldn't open audio device"),
             qPrintable(notice()->toolTip()));
    Find<QAction>("TestPhonemes2")->trigger();
    WaitForTheCommandToEnd();
    ExpectIdle();
    test::WhenModalOpens<TAllophonesForm>([](TAllophonesForm* allophones) {
      QTest::mouseClick(allophones->AllophoneButton("AA"), Qt::LeftButton);
      QTest::mouseClick(allophones->SpeakButton, Qt::LeftButton);
      QTest::qWait(3 * kEndWatchMs);
      allophones->accept();
    });
    Find<QAction>("Allophones1")->trigger();
    QCOMPARE(int(audio->plays.size()), 4);  // every command tried
    QCOMPARE(dialogs->errors, QStringList());
    QVERIFY(notice()->isVisible());
  }

  // A sound device that goes away in the middle is told the same way; once a sound is heard
  // again, the status line says nothing more of it.
  void aDeviceThatGoesAwayIsToldOnTheStatusLine() {
    audio->failPlayback = true;
    Speak("Hello");
    QCOMPARE(dialogs->errors, QStringList());
    ExpectIdle();
    QCOMPARE(Find<QLabel>("NoticeLabel")->text(), QString("No sound"));
    audio->failPlayback = false;
    Speak("Hi");
    QCOMPARE(Output()->text(), HexOf("Hi"));
    QVERIFY(!Find<QLabel>("NoticeLabel")->isVisible());
  }

  void enterInInputBoxSpeaks() {
    Input()->setFocus();
    QTest::keyClicks(Input(), "Hi there");
    QTest::keyClick(Input(), Qt::Key_Return);
    WaitForTheCommandToEnd();
    QCOMPARE(Output()->text(), HexOf("Hi there"));
  }

  // What does not fit is told on the status line, typed or pasted.
  void inputBoxTakesAtMost128Characters() {
    const QString longText(200, QChar('a'));
    QTest::keyClicks(Input(), longText);
    QCOMPARE(Input()->text().size(), 128);
    QVERIFY2(Status().startsWith("The line takes 128 characters"), qPrintable(Status()));

    Find<QStatusBar>("StatusBar1")->clearMessage();
    Input()->clear();
    QApplication::clipboard()->setText(longText);
    Input()->setFocus();
    QTest::keySequence(Input(), QKeySequence::Paste);
    QCOMPARE(Input()->text(), longText.left(128));
    QVERIFY(Status().contains("Read Text (Ctrl+R) takes any length"));
  }

  // A line that gives more codes than the chip holds is spoken up to them, and the status line
  // says so while it speaks and after.
  void codesCutAtTheChipsLimitAreTold() {
    const QString amounts = QString("$1,234,567.89 ").repeated(9);
    tellora::Translator translator;
    std::vector<tellora::Code> all;
    tellora::TranslateText(translator, amounts.left(128).toStdString(), all);
    QVERIFY(all.size() > 254);  // tellora hex gives them all
    UseSlowSound();
    StartSpeaking(amounts.left(128));
    QCOMPARE(Output()->text().count("0x"), 254);
    QCOMPARE(Status(), QString("Speaking the first 254 codes..."));
    QTest::mouseClick(SpeakButton(), Qt::LeftButton);
    WaitForTheCommandToEnd();
    QVERIFY2(Status().startsWith("Cut at 254 codes"), qPrintable(Status()));
    Find<QAction>("TestPhonemes2")->trigger();  // the next command says nothing of it
    QCOMPARE(Status(), QString("Testing Phonemes..."));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    WaitForTheCommandToEnd();
    QCOMPARE(Status(), QString());
  }

  // With nothing playing, each of these ends the program.
  void endsTheProgram_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("Esc in the input box") << "Esc in Edit1";
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("File > Exit") << "Exit";
    QTest::newRow("Ctrl+Q") << "Ctrl+Q";
    QTest::newRow("close box") << "close";
  }
  // The text typed and the window's place are kept for the next start, however it ends.
  void endsTheProgram() {
    QFETCH(QString, how);
    const QString text = QString::fromUtf8("Say \"x = 1; y\" \\ caf\u00e9 \u20ac ") + how;
    Input()->setText(text);
    const QPoint place = window->pos() + QPoint(17, 11);
    window->move(place);
    QVERIFY(EndsProgram([&] {
      if (how == "Esc") QTest::keyClick(window.get(), Qt::Key_Escape);
      if (how == "Esc in Edit1") QTest::keyClick(Input(), Qt::Key_Escape);
      if (how == "Cancel") QTest::mouseClick(Find<QPushButton>("CancelButton"), Qt::LeftButton);
      if (how == "Exit") Find<QAction>("Exit1")->trigger();
      if (how == "Ctrl+Q") QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
      if (how == "close") window->close();
    }));
    cleanup();
    StartWindow();
    QCOMPARE(Input()->text(), text);
    QCOMPARE(Input()->selectedText(), text);  // typing replaces it, Enter speaks it
    QCOMPARE(window->pos(), place);
  }

  // A place kept from a screen that is no longer there is not used: the window is centred.
  void aPlaceOffTheScreenIsNotUsed() {
    Input()->setText("far away");
    window->move(-5000, -5000);
    QVERIFY(EndsProgram([&] { Find<QAction>("Exit1")->trigger(); }));
    cleanup();
    StartWindow();
    QCOMPARE(Input()->text(), QString("far away"));
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY(screen.contains(window->frameGeometry().center()));
  }

  // Ending the program in the middle of speech ends the sound with it.
  void endingWhileSpeakingStopsTheSound() {
    UseSlowSound();
    StartSpeaking("Hello, world, and more words to say");  // many seconds of speech
    QElapsedTimer clock;
    clock.start();
    QVERIFY(EndsProgram([&] { Find<QAction>("Exit1")->trigger(); }));
    window.reset();  // as the program does once its loop has ended
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
  }

  void keysReachTheirCommands() {
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    int saveAsked = 0;
    dialogs->answerFile = [&](QFileDialog&) {
      ++saveAsked;
      return QString();
    };
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saveAsked, 1);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(Find<QMenu>("Options1")));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    // The captions' access keys lead to their boxes.
    QTest::keyClick(window.get(), Qt::Key_P, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), Output());
    QTest::keyClick(window.get(), Qt::Key_T, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), Input());
  }

  // Each menu item's access key reaches it; no two items of a menu share a key, nor two of the
  // menus, buttons and captions of the window.
  void accessKeysReachTheirCommands() {
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    struct TItem {
      Qt::Key menuKey;
      const char* menu;
      Qt::Key key;
      const char* item;
    };
    // clang-format off
    const TItem items[] = {
        {Qt::Key_F, "File1", Qt::Key_S, "Save1"},
        {Qt::Key_O, "Options1", Qt::Key_T, "TestPhonemes2"}, {Qt::Key_O, "Options1", Qt::Key_A, "Allophones1"},
        {Qt::Key_O, "Options1", Qt::Key_V, "VoiceSettings1"},
        {Qt::Key_O, "Options1", Qt::Key_E, "EnableSerialPort1"},
        {Qt::Key_O, "Options1", Qt::Key_P, "SerialPort1"},
        {Qt::Key_H, "Help1", Qt::Key_G, "WebSite1"},       {Qt::Key_H, "Help1", Qt::Key_A, "About1"},
        {Qt::Key_F, "File1", Qt::Key_X, "Exit1"},
    };
    // clang-format on
    // The commands run; the dialogs they open are closed at once, the guide opens nowhere.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(20);
    TBrowser browser;
    QDesktopServices::setUrlHandler("file", &browser, "open");
    const auto unsetBrowser = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
    const auto choose = [this](const TItem& item) {
      window->activateWindow();  // as the desktop does once a dialog has gone; offscreen does not
      QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window.get()));
      QTest::keyClick(window.get(), item.menuKey, Qt::AltModifier);
      QTRY_COMPARE(QApplication::activePopupWidget(),
                   static_cast<QWidget*>(Find<QMenu>(item.menu)));
      QTest::keyClick(QApplication::activePopupWidget(), item.key);
    };
    for (const TItem& item : items) {
      auto* action = Find<QAction>(item.item);
      if (action == Find<QAction>("Exit1")) {
        QVERIFY(EndsProgram([&] { choose(item); }));
        continue;
      }
      QSignalSpy chosen(action, &QAction::triggered);
      choose(item);
      QTRY_COMPARE(chosen.count(), 1);
      WaitForTheCommandToEnd();
      QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }
    Find<QAction>("EnableSerialPort1")->trigger();  // off again, in the options file too
    const auto keysOf = [](const QStringList& captions) {
      QStringList keys;
      for (const QString& caption : captions) keys << QKeySequence::mnemonic(caption).toString();
      return keys;
    };
    const auto expectUnique = [](const QStringList& keys, const char* where) {
      QVERIFY2(!keys.contains(QString()), where);
      QVERIFY2(QSet<QString>(keys.begin(), keys.end()).size() == keys.size(),
               qPrintable(QString("%1: %2").arg(where, keys.join(' '))));
    };
    QStringList top;
    for (QAction* menu : window->menuBar()->actions()) {
      top << menu->text();
      QStringList captions;
      for (QAction* action : menu->menu()->actions())
        if (!action->isSeparator()) captions << action->text();
      expectUnique(keysOf(captions), qPrintable(menu->text()));
    }
    for (const char* name : {"Button1", "hardwareButton", "CancelButton"})
      top << Find<QPushButton>(name)->text();
    for (const char* name : {"Label1", "Label2"}) top << Find<QLabel>(name)->text();
    expectUnique(keysOf(top), "window");
  }

  // Alt+H opens Help also while the Hardware button is on, and Esc then closes the menu only.
  void escapeInAMenuClosesTheMenuOnly() {
    Find<QAction>("EnableSerialPort1")->trigger();
    QVERIFY(Find<QPushButton>("hardwareButton")->isEnabled());
    const auto enabledNoMore =
        qScopeGuard([this] { Find<QAction>("EnableSerialPort1")->trigger(); });
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QVERIFY(!EndsProgram(
        [&] {
          for (const char* menu : {"File1", "Options1", "Help1"}) {
            QTest::keyClick(window.get(), Find<QMenu>(menu)->title().at(1).toLatin1(),
                            Qt::AltModifier);
            QTRY_COMPARE(QApplication::activePopupWidget(),
                         static_cast<QWidget*>(Find<QMenu>(menu)));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
          }
        },
        2000));
    QVERIFY(window->isVisible());
  }

  // A screen reader names each box by its caption.
  void captionsNameTheirBoxes() {
    const std::pair<const char*, const char*> boxes[] = {{"Edit1", "Text to Translate"},
                                                         {"Edit2", "Hex Phoneme Output"}};
    for (const auto& [box, name] : boxes) {
      QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(Find<QLineEdit>(box));
      QVERIFY(reader != nullptr);
      QCOMPARE(reader->text(QAccessible::Name), QString(name));
    }
  }

  void aboutBoxOpensAndCloses() {
    bool shownMeanwhile = false;
    QString soundCredit;
    QTimer::singleShot(0, [&] {
      shownMeanwhile = AboutForm->isVisible() && AboutForm->isModal();
      soundCredit = AboutForm->findChild<QLabel*>("Label6")->text();
      QTest::mouseClick(AboutForm->findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    Find<QAction>("About1")->trigger();
    QVERIFY(shownMeanwhile);
    QVERIFY(!AboutForm->isVisible());
    QCOMPARE(AboutForm->windowTitle(), QString("About Tellora"));
    QVERIFY2(soundCredit.startsWith("Sound by SDL 2."), qPrintable(soundCredit));
    // The version as tellora --version gives it.
    QCOMPARE(AboutForm->findChild<QLabel*>("Label11")->text(), "Version " TELLORA_VERSION_STRING);
  }

  void aboutBoxClosesWithEnter() {
    QTimer::singleShot(0, [&] { QTest::keyClick(AboutForm, Qt::Key_Return); });
    Find<QAction>("About1")->trigger();
    QVERIFY(!AboutForm->isVisible());
  }

  // The icon and the About picture are drawn for the screen's scale, not blown up from 32 pixels
  // (the tests run once more at 200 %).
  void pictureIsSharpAtTheScreensScale() {
    const qreal scale = window->devicePixelRatioF();
    const QPixmap about = AboutForm->findChild<QLabel*>("Image2")->pixmap();
    QCOMPARE(about.devicePixelRatio(), scale);
    QVERIFY2(about.width() >= qRound(32 * scale), qPrintable(QString::number(about.width())));
    QCOMPARE(ProgramIcon().pixmap(QSize(32, 32), scale).size(), QSize(32, 32) * scale);
    QCOMPARE(ProgramIcon().pixmap(QSize(256, 256)).size(), QSize(256, 256));
    QVERIFY(ProgramPicture(32, 2.0).toImage().pixelColor(32, 32).alpha() > 0);  // drawn, not empty
  }

  // Help > Tellora User Guide (F1) opens the guide; run from the build tree, the source tree's.
  void helpOpensTheUserGuide() {
    QCOMPARE(Find<QAction>("WebSite1")->text(), QString("Tellora User &Guide"));
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    TBrowser browser;
    QDesktopServices::setUrlHandler("file", &browser, "open");
    QTest::keyClick(window.get(), Qt::Key_F1);
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(browser.opened,
             QList<QUrl>{QUrl::fromLocalFile(TELLORA_SOURCE_DIR "/docs/user-guide.html")});
    QVERIFY(dialogs->errors.isEmpty());
  }

  // When the guide or a browser is missing, the message says which.
  void helpSaysWhatIsMissing() {
    QTemporaryDir folder;
    const QString absent = folder.filePath("user-guide.html");
    window->UseGuidePlaces({absent});
    Find<QAction>("WebSite1")->trigger();
    QCOMPARE(dialogs->errors.size(), 1);
    QVERIFY2(dialogs->errors[0].startsWith("The user guide is not on this machine."),
             qPrintable(dialogs->errors[0]));
    QVERIFY(dialogs->errors[0].contains(absent));

    // The offscreen platform has no web browser: the guide opens in the program's own window.
    const QString guide = TELLORA_SOURCE_DIR "/docs/user-guide.html";
    window->UseGuidePlaces({folder.filePath("elsewhere.html"), guide});
    Find<QAction>("WebSite1")->trigger();
    QCOMPARE(dialogs->errors.size(), 1);
    auto* shown = window->findChild<TUserGuideForm*>("UserGuideForm");
    QVERIFY(shown != nullptr && shown->isVisible());
    QCOMPARE(shown->Browser->source(), QUrl::fromLocalFile(guide));
    QVERIFY(shown->Browser->toPlainText().contains("The Reader: texts of any length"));
  }

  void userGuidePlacesFollowTheProgram() {
    // From the build tree: the source tree's guide first.
    QCOMPARE(UserGuidePlaces(QCoreApplication::applicationDirPath()).value(0),
             QString(TELLORA_SOURCE_DIR "/docs/user-guide.html"));
    // Installed under some prefix: the guide under that prefix.
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath("bin") && QDir(prefix.path()).mkpath("share/doc/tellora"));
    const QString guide = prefix.filePath("share/doc/tellora/user-guide.html");
    QCOMPARE(UserGuidePlaces(prefix.filePath("bin")).value(0), guide);
    QFile(guide).open(QIODevice::WriteOnly);
    QCOMPARE(FirstExistingFile(UserGuidePlaces(prefix.filePath("bin"))), guide);
  }

  // A start-up warning stays in sight whatever the status line says, short, its detail in a
  // tooltip.
  void startupNoticeStaysInSight_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("brief");
    QTest::addColumn<QString>("detailStart");
    QTest::newRow("no voice") << "no voice"
                              << "No voice"
                              << "Voice not found in ";
    QTest::newRow("no sound")
        << "no sound"
        << "No sound"
        << "No sound output (Could not open audio device): nothing will be heard";
    QTest::newRow("silent samples") << "silent samples"
                                    << "1 sample silent"
                                    << "1 of the 64 samples could not";
    QTest::newRow("no usable sample") << "no usable sample"
                                      << "No voice"
                                      << "No sample of the voice could be loaded";
  }
  void startupNoticeStaysInSight() {
    QFETCH(QString, kind);
    QFETCH(QString, brief);
    QFETCH(QString, detailStart);
    QTemporaryDir folder;
    tellora::testing::WriteVoice(folder.path().toStdString(), {22050, 1, 16}, 40);
    QFile::remove(folder.filePath("UH.wav"));
    const auto damaged = tellora::SampleVoice::Load(folder.path().toStdString());
    QTemporaryDir emptyFolder;
    const auto unusable = tellora::SampleVoice::Load(emptyFolder.path().toStdString());
    const TStartupNotice notice =
        kind == "no voice" ? SilenceNotice(nullptr, false, "")
        : kind == "no sound"
            ? SilenceNotice(test::TestVoice().get(), false, "Could not open audio device")
        : kind == "no usable sample" ? SilenceNotice(&unusable, false, "")
                                     : SilenceNotice(&damaged, false, "");
    QCOMPARE(notice.brief, brief);
    QVERIFY2(notice.detail.startsWith(detailStart), qPrintable(notice.detail));
    QCOMPARE(SilenceNotice(test::TestVoice().get(), false, ""), TStartupNotice{});
    // The smooth voice needs no samples.
    QCOMPARE(SilenceNotice(nullptr, true, ""), TStartupNotice{});
    QCOMPARE(SilenceNotice(&damaged, true, ""), TStartupNotice{});
    const QString fifo = folder.filePath("tellora.ini");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(WithOptionsFileRefusal(TStartupNotice{}, tellora::TIniFile(fifo.toStdString())),
             (TStartupNotice{"Options not used", "The options file " + fifo +
                                                     " is not used: it is a FIFO, not a regular "
                                                     "file."}));
    const tellora::TIniFile missing(folder.filePath("none.ini").toStdString());
    QCOMPARE(WithOptionsFileRefusal(notice, missing).detail, notice.detail);

    window->ShowNotice(notice);
    auto* label = Find<QLabel>("NoticeLabel");
    // A menu item under the pointer, and the longest status text, leave it in sight and whole.
    Find<QAction>("Save1")->showStatusText(window->menuBar());
    Find<QStatusBar>("StatusBar1")->showMessage("Sending output to serial port...");
    QCoreApplication::processEvents();
    QVERIFY(label->isVisible());
    QVERIFY(Find<QLabel>("NoticeIcon")->isVisible());
    QCOMPARE(label->text(), brief);
    QCOMPARE(label->toolTip(), notice.detail);
    QVERIFY(label->width() >= label->sizeHint().width());
    QVERIFY(Find<QStatusBar>("StatusBar1")->rect().contains(label->geometry()));
    const int messageRoom = Find<QLabel>("NoticeIcon")->x();
    QVERIFY(messageRoom >
            label->fontMetrics().horizontalAdvance("Sending output to serial port..."));
  }
};

QTEST_MAIN(TestMainWindow)
#include "main_window_test.moc"
