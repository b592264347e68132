// The main window and the About box, driven like a user would: clicks, keys, menu items.
#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QScopeGuard>

#include <memory>

#include "About.h"
#include "MainForm.h"
#include "app_test_support.h"
#include "tellora/translator.hpp"

namespace {

// The hex list that `tellora hex` prints for the same text.
QString HexOf(const QString& text) {
  // The expected list comes from the same translator library as the program's, so these tests
  // check how the window passes text in and shows the result, not the translation rules.
  tellora::Translator translator;
  tellora::CodeString codes;
  translator.Translate(text.toStdString(), codes);
  return QString::fromStdString(tellora::HexList(codes));
}

// Runs the event loop until the program is asked to end; false when that does not happen in time.
bool EndsProgram(const std::function<void()>& action) {
  // The action is queued rather than called, because a request to quit made before exec starts
  // would be lost. An ordinary quit makes exec return 0; the timer below ends a loop that nobody
  // stopped with 1, so a failure costs five seconds instead of a hang.
  QTimer::singleShot(0, action);
  QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
  return QCoreApplication::exec() == 0;
}

// Notes the addresses handed to the web browser.
class TBrowser : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;
  // Must be invokable and take one QUrl, since QDesktopServices calls it by its name, "open".
  Q_INVOKABLE void open(const QUrl& url) { opened << url; }
};

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

  test::TRecordingOutput* audio = nullptr;
  // Like audio, this points into an object the window owns; both are valid from init until cleanup
  // resets the window.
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
  QString Status() { return Find<QStatusBar>("StatusBar1")->currentMessage(); }
  void Speak(const QString& text) {
    // Replaces the text at once, without key events. The click is handled before mouseClick
    // returns, so callers can check the finished command straight away.
    Input()->setText(text);
    QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
  }

 private slots:
  void init() {
    auto recordingOutput = std::make_unique<test::TRecordingOutput>();
    auto scriptedDialogs = std::make_unique<test::TScriptedDialogs>();
    // Both raw pointers are taken before the moves below hand the objects to the window, so that
    // tests can read what was played and reported.
    audio = recordingOutput.get();
    dialogs = scriptedDialogs.get();
    window = std::make_unique<TForm1>(test::TestVoice(), std::move(recordingOutput), std::move(scriptedDialogs));
    Form1 = window.get();
    // Has the window as its parent and is deleted along with it, so no test may delete it.
    AboutForm = new TAboutForm(window.get());
    window->UseDialogs(nullptr, AboutForm);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  void cleanup() {
    // Takes the About box with it, which is why AboutForm is only set to null below and not
    // deleted.
    window.reset();
    Form1 = nullptr;
    AboutForm = nullptr;
  }

  void startsWithItsDesign() {
    QCOMPARE(window->windowTitle(), QString("Tellora - SP0256/CTS256 Emulator"));
    QCOMPARE(window->minimumSize(), window->maximumSize());  // not resizable
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(Find<QPushButton>("Button1")->hasFocus());
    QVERIFY(Output()->isReadOnly());
    QVERIFY(!Find<QPushButton>("hardwareButton")->isEnabled());
    QVERIFY(Find<QAction>("EnableSerialPort1")->isCheckable());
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
    // The font belongs to the whole application. The guard puts it back even when a failed check
    // returns early, so the tests that follow keep their sizes.
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(desktopFont); });
    QFont font = desktopFont;
    font.setPixelSize(fontPixels);
    QApplication::setFont(font);
    // A second window, built after the font change; the one from init was laid out with the old
    // font.
    TForm1 scaled(nullptr, nullptr, std::make_unique<test::TScriptedDialogs>());
    scaled.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scaled));
    for (const char* name : {"Edit1", "Edit2", "Button1", "hardwareButton", "CancelButton", "Label1", "Label2"}) {
      auto* control = scaled.findChild<QWidget*>(name);
      // A control's own position is relative to its direct parent, so it is mapped to the window
      // before the two rectangles are compared.
      const QRect place(control->mapTo(&scaled, QPoint(0, 0)), control->size());
      QVERIFY2(scaled.rect().contains(place), name);
      QVERIFY2(control->width() >= control->sizeHint().width(), name);
      QVERIFY2(control->height() >= control->sizeHint().height(), name);
    }
    // The input box is still about five Speak buttons wide, as designed (377 to 75 pixels).
    const double ratio = double(scaled.findChild<QWidget*>("Edit1")->width()) /
                         scaled.findChild<QWidget*>("Button1")->width();
    // The design gives 377 / 75, about 5.03. The limits leave room for rounding and font metrics
    // but catch a box that stops growing with its button: 300 to 75 is exactly 4.0 and already
    // fails.
    QVERIFY2(ratio > 4.0 && ratio < 6.0, qPrintable(QString::number(ratio)));
  }

  void speakShowsTheHexList_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("words and punctuation") << "Hello, world.";
    QTest::newRow("Latin-1 letters") << QString::fromUtf8("Caf\u00e9 \u00a3");
    // Neither character exists in Latin-1, yet the test also wants the output to start with 0x, so
    // such text must still yield at least one code.
    QTest::newRow("beyond Latin-1") << QString::fromUtf8("\u20ac \u4e2d");
  }
  void speakShowsTheHexList() {
    QFETCH(QString, text);
    // Fills the output with another list first, so that a command that changed nothing could not
    // pass.
    Speak("something else first");
    Speak(text);
    QCOMPARE(Output()->text(), HexOf(text));
    QVERIFY(Output()->text().startsWith("0x"));
    Speak(text);  // the list is replaced, not added to
    QCOMPARE(Output()->text(), HexOf(text));
  }

  void speakOnEmptyBoxClearsOutputAndPlaysNothing() {
    Speak("Hello");
    // Clearing the list of plays does not reset the frame count, so the count so far is noted and
    // compared afterwards.
    audio->plays.clear();
    const std::size_t heard = audio->Frames();
    Speak("");
    QCOMPARE(Output()->text(), QString());
    QVERIFY(audio->plays.empty());
    QCOMPARE(audio->Frames(), heard);
    QCOMPARE(Status(), QString());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // The one pass of waiting events inside a command sees its status text and the wait cursor.
  void speakShowsStatusAndWaitCursorWhileBusy() {
    QString statusMeanwhile;
    bool waitCursorMeanwhile = false;
    // Queued before the click, so it can run only when the command itself lets events through. If
    // it never does, the status stays empty and the checks below fail.
    QTimer::singleShot(0, [&] {
      statusMeanwhile = Status();
      // overrideCursor is null when no cursor is set, so that is tested before its shape is read.
      waitCursorMeanwhile = QApplication::overrideCursor() != nullptr &&
                            QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    Speak("Hello");
    QCOMPARE(statusMeanwhile, QString("Speaking..."));
    QVERIFY(waitCursorMeanwhile);
    QCOMPARE(Status(), QString());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void speakPlaysTheCodesWithStatusAndWaitCursor() {
    Speak("Hello");
    // Each code is printed with its own 0x, so counting the prefixes gives the number of codes.
    const int codes = HexOf("Hello").count("0x");
    QCOMPARE(audio->Frames(), codes * test::kTestSampleFrames);  // the sample of every code
    // The samples of all codes go out in a single play, not one play for each code.
    QCOMPARE(int(audio->plays.size()), 1);
    // Each entry holds the status and cursor as they were when playback took place, which can no
    // longer be seen once the click has returned.
    for (const test::TPlayMoment& play : audio->plays) {
      QCOMPARE(play.status, QString("Speaking..."));
      QVERIFY(play.waitCursor);
    }
    QCOMPARE(Status(), QString());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // Speaks first so that both boxes hold known, different contents: the output belongs to "Hello",
  // the input is then changed. A command that went through the boxes would disturb one of them.
  void testPhonemesPlaysAllAndLeavesTheBoxesAlone() {
    Speak("Hello");
    const QString output = Output()->text();
    Input()->setText("something new");
    audio->plays.clear();
    const std::size_t heard = audio->Frames();
    Find<QAction>("TestPhonemes2")->trigger();
    // One sample for each of the 64 allophones; the frames of the earlier "Hello" are subtracted.
    QCOMPARE(audio->Frames() - heard, 64 * test::kTestSampleFrames);
    QCOMPARE(int(audio->plays.size()), 1);
    for (const test::TPlayMoment& play : audio->plays) {
      QCOMPARE(play.status, QString("Testing Phonemes..."));
      QVERIFY(play.waitCursor);
    }
    QCOMPARE(Input()->text(), QString("something new"));
    QCOMPARE(Output()->text(), output);
    QCOMPARE(Status(), QString());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // An error that ends a command is shown; the window is whole and goes on working.
  void failedCommandIsReportedAndTheProgramGoesOn() {
    // Makes the recording output fail, so that the error arises in the middle of a command, after
    // the status and the wait cursor have been set.
    audio->failPlayback = true;
    Speak("Hello");
    QCOMPARE(dialogs->errors, QStringList{"The sound device went away."});
    QCOMPARE(Status(), QString());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    audio->failPlayback = false;
    Speak("Hi");
    QCOMPARE(Output()->text(), HexOf("Hi"));
    // Still the one error from before: the list is not cleared between commands, so a second
    // failure would make it 2.
    QCOMPARE(dialogs->errors.size(), 1);
  }

  void enterInInputBoxSpeaks() {
    Input()->setFocus();
    // Types key by key into the box, unlike Speak, and never touches the button, so only Enter can
    // have started the command.
    QTest::keyClicks(Input(), "Hi there");
    QTest::keyClick(Input(), Qt::Key_Return);
    QCOMPARE(Output()->text(), HexOf("Hi there"));
  }

  void inputBoxTakesAtMost128Characters() {
    const QString longText(200, QChar('a'));
    QTest::keyClicks(Input(), longText);
    // Of 200 typed characters the last 72 are dropped. Pasting is checked separately below, as it
    // inserts the text in one piece, and must keep the first 128.
    QCOMPARE(Input()->text().size(), 128);

    Input()->clear();
    QApplication::clipboard()->setText(longText);
    Input()->setFocus();
    QTest::keySequence(Input(), QKeySequence::Paste);
    QCOMPARE(Input()->text(), longText.left(128));
  }

  void endsTheProgram_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("Esc in the input box") << "Esc in Edit1";
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("File > Exit") << "Exit";
    QTest::newRow("close box") << "close";
  }
  void endsTheProgram() {
    QFETCH(QString, how);
    // Each way out runs inside the event loop, and exactly one of the conditions matches the row's
    // text.
    QVERIFY(EndsProgram([&] {
      if (how == "Esc") QTest::keyClick(window.get(), Qt::Key_Escape);
      // Sends the key to the input box instead of the window, to show that the box does not keep
      // Esc for itself.
      if (how == "Esc in Edit1") QTest::keyClick(Input(), Qt::Key_Escape);
      if (how == "Cancel") QTest::mouseClick(Find<QPushButton>("CancelButton"), Qt::LeftButton);
      if (how == "Exit") Find<QAction>("Exit1")->trigger();
      if (how == "close") window->close();
    }));
  }

  void aboutBoxOpensAndCloses() {
    bool shownMeanwhile = false;
    QString soundCredit;
    // Queued before the menu item is triggered, because the trigger returns only after the modal
    // box has closed; the click on OK in here is what lets the test go on.
    QTimer::singleShot(0, [&] {
      shownMeanwhile = AboutForm->isVisible() && AboutForm->isModal();
      soundCredit = AboutForm->findChild<QLabel*>("Label6")->text();
      QTest::mouseClick(AboutForm->findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    Find<QAction>("About1")->trigger();
    QVERIFY(shownMeanwhile);
    QVERIFY(!AboutForm->isVisible());
    QCOMPARE(AboutForm->windowTitle(), QString("About Tellora"));
    // Only the major version is fixed, so another SDL 2 release does not break the test.
    QVERIFY2(soundCredit.startsWith("Sound by SDL 2."), qPrintable(soundCredit));
    QVERIFY(!AboutForm->findChild<QLabel*>("Image2")->pixmap().isNull());
  }

  void aboutBoxClosesWithEnter() {
    // If Enter did not close the box, the trigger below would not return.
    QTimer::singleShot(0, [&] { QTest::keyClick(AboutForm, Qt::Key_Return); });
    Find<QAction>("About1")->trigger();
    QVERIFY(!AboutForm->isVisible());
  }

  void webSiteItemOpensTheHomePage() {
    TBrowser browser;
    // fromUserInput adds a scheme if the text has none, and the handler is registered for exactly
    // that scheme.
    const QUrl address = QUrl::fromUserInput(TForm1::HomePage());
    QDesktopServices::setUrlHandler(address.scheme(), &browser, "open");
    Find<QAction>("WebSite1")->trigger();
    // The handler is removed before the local browser object goes out of scope, and later
    // addresses go their usual way again.
    QDesktopServices::unsetUrlHandler(address.scheme());
    // Compares the whole list, so opening the page twice would fail as well.
    QCOMPARE(browser.opened, QList<QUrl>{address});
    QCOMPARE(Find<QAction>("WebSite1")->text(), TForm1::HomePage());
    QVERIFY(dialogs->errors.isEmpty());
  }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
