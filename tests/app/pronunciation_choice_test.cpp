// Options > Pronunciation: the letter rules as the chip, or the pronouncing dictionary, used by
// Speak and kept in the options file; and the user's words, said first, with the lines that
// cannot be read shown by the sign of the status line.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "MainForm.h"
#include "Reading.h"
#include "app_test_support.h"
#include "ini_file.h"
#include "sp0256emulator.h"

namespace {

// "the wind": by the rules DH1 IY PA4 PA3 WW AY NN1 DD1, by the dictionary ... WW IH NN1 DD1
const QString kByRules =
    QStringLiteral("0x12, 0x13, 0x03, 0x02, 0x2E, 0x06, 0x0B, 0x15, 0x03, 0x02, ");
// Only the sixth code differs from kByRules, 0x0C for 0x06, so comparing with the wrong one of the
// two fails. The comma and space at the end are part of the text compared.
const QString kByDictionary =
    QStringLiteral("0x12, 0x13, 0x03, 0x02, 0x2E, 0x0C, 0x0B, 0x15, 0x03, 0x02, ");

}  // namespace

class TestPronunciationChoice : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> folder;
  QString iniPath;
  // Declared after folder, so that even without cleanup it would be destroyed before the folder
  // that holds its options file.
  std::unique_ptr<TForm1> window;

  template <typename T>
  T* Find(const char* name) {
    // findChild matches both type and name and gives null otherwise; qFatal then ends the run, so
    // callers use the result unchecked.
    T* found = window->findChild<T*>(QLatin1String(name));
    if (found == nullptr) qFatal("no %s in the window", name);
    return found;
  }
  std::string Stored() {
    // Opens the file anew at each call, so it tells what has been written out and not what the
    // window holds. The default tells a missing key from an empty one.
    return tellora::TIniFile(iniPath.toStdString())
        .ReadString("ProgramOptions", "Pronunciation", "<missing>");
  }
  void Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    // A failure returns from Write alone, and the test goes on. The file is closed on return, so a
    // window started next reads the whole text.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  void StartWindow() {
    // On a second call the new window is built while the old one still lives, so a choice must be
    // in the file as soon as it is made, not when the old window closes.
    window = std::make_unique<TForm1>(test::TestVoice(), std::make_unique<test::TRecordingOutput>(),
                                      std::make_unique<test::TScriptedDialogs>());
    Form1 = window.get();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }
  // The codes that Speak shows for text.
  QString Said(const QString& text) {
    Find<QLineEdit>("Edit1")->setText(text);
    QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
    // The macro returns without a value on failure, which a function giving QString cannot do,
    // hence the lambda. After a timeout Said still returns what Edit2 holds.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!window->CommandRunning(), 20000); }();
    return Find<QLineEdit>("Edit2")->text();
  }

 private slots:
  void init() {
    folder = std::make_unique<QTemporaryDir>();
    iniPath = folder->filePath("tellora.ini");
    // Must precede StartWindow. Only the path is set: no file exists until a test or the window
    // writes one.
    qputenv("TELLORA_CONFIG", QFile::encodeName(iniPath));
    qunsetenv("TELLORA_WORDS");
  }

  void cleanup() {
    Form1 = nullptr;
    window.reset();
  }

  void aFileWithoutTheKeyMeansTheLetterRules() {
    Write(iniPath, "[ProgramOptions]\nVoice=Samples\n");
    StartWindow();
    QVERIFY(Find<QAction>("PronounceRules1")->isChecked());
    QVERIFY(!Find<QAction>("PronounceDictionary1")->isChecked());
    QCOMPARE(Said("the wind"), kByRules);
    QVERIFY(!Find<QLabel>("NoticeLabel")->isVisible());
  }

  void theChoiceIsUsedAndKeptForTheNextStart() {
    StartWindow();
    Find<QAction>("PronounceDictionary1")->trigger();
    QCOMPARE(Stored(), std::string("Dictionary"));
    QCOMPARE(Said("the wind"), kByDictionary);

    StartWindow();
    QVERIFY(Find<QAction>("PronounceDictionary1")->isChecked());
    QCOMPARE(Said("the wind"), kByDictionary);
    Find<QAction>("PronounceRules1")->trigger();
    QVERIFY(!Find<QAction>("PronounceDictionary1")->isChecked());
    QCOMPARE(Stored(), std::string("Rules"));
    QCOMPARE(Said("the wind"), kByRules);
  }

  void theUsersWordsComeFirstAndALineSkippedIsShown() {
    // The comment line counts too, so the bad line is number 3 in the tool tip. The good line
    // before it still takes effect.
    Write(folder->filePath("words.txt"), "# mine\nwind PA1\nzorp ZZ OR PP9\n");
    Write(iniPath, "[ProgramOptions]\nPronunciation=dictionary\n");
    StartWindow();
    // "the" gives 0x12, 0x13, each word is followed by 0x03, 0x02, and PA1 is the single 0x00 in
    // place of the four codes of "wind".
    QCOMPARE(Said("the wind"), QStringLiteral("0x12, 0x13, 0x03, 0x02, 0x00, 0x03, 0x02, "));
    auto* sign = Find<QLabel>("NoticeLabel");
    QVERIFY(sign->isVisible());
    QCOMPARE(sign->text(), QStringLiteral("Words skipped"));
    QVERIFY2(sign->toolTip().contains(folder->filePath("words.txt") +
                                      ":3: \"zorp\" has unknown allophone \"PP9\""),
             qPrintable(sign->toolTip()));
  }

  // The Reader window reads as the engine that it speaks through pronounces.
  void theReaderPronouncesAsTheWindowDoes() {
    tellora::TSP0256Emulator engine;
    engine.SetPronunciation(tellora::Pronunciation::Dictionary);
    const QString text = QStringLiteral("the wind");
    std::vector<tellora::Code> codes;
    // The span {0, 8} covers all eight characters. Without an engine, as below, the reading falls
    // back to the letter rules.
    QVERIFY(TReading(text, {0, 8}, &engine).Next(codes));
    QCOMPARE(QString::fromStdString(tellora::HexList(codes)), kByDictionary);
    QVERIFY(TReading(text, {0, 8}).Next(codes));
    QCOMPARE(QString::fromStdString(tellora::HexList(codes)), kByRules);
  }
};

QTEST_MAIN(TestPronunciationChoice)
#include "pronunciation_choice_test.moc"
