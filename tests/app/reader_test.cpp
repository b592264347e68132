// The Reader window, driven as a user does: texts of any length opened, dropped and read aloud
// with the word being heard marked, saved, copied as listings and handed to the Allophones window.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

#include "Allophones.h"
#include "MainForm.h"
#include "Reader.h"
#include "Reading.h"
#include "app_test_support.h"
#include "code_listing.h"
#include "sdl_output.h"
#include "tellora/pronunciation.hpp"
#include "tellora/render.hpp"
#include "tellora/translator.hpp"

namespace {

// A voice whose samples last 0.1 s: a word takes a few tenths, long enough to be watched.
std::shared_ptr<const tellora::SampleVoice> PacedVoice() {
  static tellora::testing::TTempFolder folder;
  static const auto voice = [] {
    tellora::testing::WriteVoice(folder.Path(), {22050, 1, 16}, 2205);
    return std::make_shared<const tellora::SampleVoice>(tellora::SampleVoice::Load(folder.Path()));
  }();
  return voice;
}
constexpr std::size_t kPacedFrames = 2205;

// The codes that tellora say and tellora wav give a text.
std::vector<tellora::Code> CodesOf(const QString& text) {
  tellora::Translator translator;
  std::vector<tellora::Code> codes;
  tellora::TranslateText(translator, text.toStdString(), codes);
  return codes;
}

// About 1 MB of prose, in paragraphs.
QString LongText() {
  QFile prose(TELLORA_SOURCE_DIR "/bench/data/prose.txt");
  if (!prose.open(QIODevice::ReadOnly)) qFatal("no prose");
  const QString paragraph = QString::fromUtf8(prose.readAll()).trimmed() + "\n\n";
  return paragraph.repeated(1024 * 1024 / paragraph.size() + 1);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write");
}

}  // namespace

class TestReader : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> folder;
  test::TRecordingOutput* audio = nullptr;
  test::TScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<TForm1> window;
  TReaderForm* reader = nullptr;

  // The program with the Reader open; its sound at the pace of real sound (SDL's dummy driver)
  // unless instant.
  void StartProgram(std::shared_ptr<const tellora::SampleVoice> voice = PacedVoice(),
                    bool instant = false) {
    reader = nullptr;
    window.reset();
    auto output = std::make_unique<test::TRecordingOutput>(
        instant ? nullptr : std::make_unique<tellora::TSdlOutput>());
    audio = output.get();
    auto scripted = std::make_unique<test::TScriptedDialogs>();
    dialogs = scripted.get();
    window = std::make_unique<TForm1>(std::move(voice), std::move(output), std::move(scripted));
    Form1 = window.get();
    window->show();
    window->ReadText1Click();
    reader = window->Reader();
    QVERIFY(reader != nullptr && reader->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(reader));
  }
  void SetText(const QString& text) {
    reader->TextBox->setPlainText(text);
    reader->TextBox->moveCursor(QTextCursor::Start);
  }
  QString Heard() const {
    const auto word = reader->HeardWord();
    return word ? reader->TextBox->toPlainText().mid(word->begin, word->end - word->begin)
                : QString();
  }
  void WaitUntilSilent() { QTRY_VERIFY_WITH_TIMEOUT(!reader->Speaking(), 20000); }
  // The distinct words marked while the text is read to its end, and the frames the sound had
  // reached when each was marked.
  QStringList WordsMarked(std::vector<std::size_t>* framesAt = nullptr) {
    QStringList marked;
    while (reader->Speaking()) {
      const QString word = Heard();
      if (!word.isEmpty() && (marked.isEmpty() || marked.back() != word)) {
        marked << word;
        if (framesAt != nullptr) framesAt->push_back(audio->Frames());
      }
      QTest::qWait(5);
    }
    return marked;
  }

 private slots:
  void init() {
    folder = std::make_unique<QTemporaryDir>();
    qputenv("TELLORA_CONFIG", QFile::encodeName(folder->filePath("tellora.ini")));
  }
  void cleanup() {
    reader = nullptr;
    window.reset();
    Form1 = nullptr;
  }

  // Every code of a reading is known by its word, and the codes are those tellora say gives,
  // across lines, pieces cut from a long line, and characters of two UTF-16 units.
  void aReadingKnowsTheWordOfEachCode() {
    const QString line = QString("The birch canoe slid on the smooth planks. ").repeated(5);
    const QString text =
        QString::fromUtf8("Hello, world.\n\nCaf\u00e9 costs $3.50 \U0001F600 ok\n") + line;
    TReading reading(text, {0, static_cast<int>(text.size())});
    std::vector<tellora::Code> codes, piece;
    QStringList words;
    while (reading.Next(piece)) {
      for (std::size_t i = 0; i < piece.size(); ++i) {
        const auto word = reading.WordOf(codes.size() + i);
        QVERIFY(word.has_value());
        const QString spoken = text.mid(word->begin, word->end - word->begin);
        if (words.isEmpty() || words.back() != spoken) words << spoken;
      }
      codes.insert(codes.end(), piece.begin(), piece.end());
    }
    QCOMPARE(codes, CodesOf(text));
    QCOMPARE(words, text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts));
    // A part of a text is read from where it begins.
    const int from = static_cast<int>(text.indexOf("costs"));
    TReading part(text, {from, from + 5});
    QVERIFY(part.Next(piece));
    QCOMPARE(part.WordOf(0), (TTextSpan{from, from + 5}));
    QVERIFY(!part.Next(piece));
  }

  // tellora-gui FILE opens the Reader on the file, its name in the title; UTF-8 or Latin-1, with
  // any line ends.
  void opensTheFileItIsGiven() {
    StartProgram();
    const QString utf8 = folder->filePath("story.txt");
    WriteFile(utf8, QString::fromUtf8("Caf\u00e9 noir.\r\nSecond line.\r\n").toUtf8());
    window->ReadFile(utf8);
    QCOMPARE(reader->windowTitle(), QString("story.txt - Tellora Reader"));
    QCOMPARE(reader->TextBox->toPlainText(), QString::fromUtf8("Caf\u00e9 noir.\nSecond line.\n"));
    const QString latin1 = folder->filePath("old.txt");
    WriteFile(latin1, QByteArray("Caf\xe9 cr\xe8me"));
    QVERIFY(reader->OpenFile(latin1));
    QCOMPARE(reader->TextBox->toPlainText(), QString::fromUtf8("Caf\u00e9 cr\u00e8me"));
    reader->TextBox->undo();  // what the box held comes back
    QCOMPARE(reader->TextBox->toPlainText(), QString::fromUtf8("Caf\u00e9 noir.\nSecond line.\n"));
    QVERIFY(dialogs->errors.isEmpty());
    QVERIFY(!reader->OpenFile(folder->filePath("none.txt")));
    QVERIFY(!reader->OpenFile(folder->path()));
    QCOMPARE(dialogs->errors.size(), 2);
    QVERIFY2(dialogs->errors[0].contains("none.txt") && dialogs->errors[0].contains("no such file"),
             qPrintable(dialogs->errors[0]));
    QVERIFY2(dialogs->errors[1].contains("not a file"), qPrintable(dialogs->errors[1]));
  }

  // A text of a megabyte is spoken as it is made: the sound starts when the first piece is made,
  // the codes are made only a little ahead of it, the window answers meanwhile, and Stop ends it
  // at once.
  void aLongTextStreamsAndStopsAtOnce() {
    StartProgram(test::TestVoice());
    const QString text = LongText();
    SetText(text);
    QTest::mouseClick(reader->SpeakButton, Qt::LeftButton);
    QVERIFY(reader->Speaking());
    QCOMPARE(reader->SpeakButton->text(), QString("&Stop"));
    QTRY_VERIFY(audio->Frames() > 0);
    const int ahead = text.size() / 50;
    QVERIFY2(reader->MadeUpTo() < ahead, qPrintable(QString::number(reader->MadeUpTo())));
    QTest::qWait(500);  // the loop runs: the window answers while it speaks
    QVERIFY(reader->Speaking());
    QVERIFY(reader->HeardWord().has_value());
    QVERIFY2(reader->MadeUpTo() < ahead, qPrintable(QString::number(reader->MadeUpTo())));
    QVERIFY(!Find("Button1")->isEnabled());  // one sound at a time
    QTest::mouseClick(reader->SpeakButton, Qt::LeftButton);
    QVERIFY(!reader->Speaking());
    QVERIFY(audio->Stops() >= 1);
    const std::size_t heard = audio->Frames();
    QTest::qWait(100);
    QCOMPARE(audio->Frames(), heard);
    QCOMPARE(reader->SpeakButton->text(), QString("&Speak"));
    QVERIFY(!reader->HeardWord().has_value());
    QVERIFY(Find("Button1")->isEnabled());
    QVERIFY(dialogs->errors.isEmpty());
  }

  // Each word is marked in turn, never before the sound has reached it, and none is passed over.
  void theMarkedWordFollowsTheSound() {
    StartProgram();
    const QStringList words = {"one", "two", "three", "four"};
    SetText(words.join(' '));
    std::vector<std::size_t> codesBefore;
    for (int k = 0, count = 0; k < words.size(); ++k) {
      codesBefore.push_back(count);
      count = static_cast<int>(CodesOf(words.mid(0, k + 1).join(' ')).size());
    }
    QTest::mouseClick(reader->SpeakButton, Qt::LeftButton);
    std::vector<std::size_t> framesAt;
    QCOMPARE(WordsMarked(&framesAt), words);
    for (int k = 0; k < words.size(); ++k)
      QVERIFY2(framesAt[k] >= codesBefore[k] * kPacedFrames, qPrintable(words[k]));
    // Read to its end, the next Speak starts from the top again.
    QCOMPARE(reader->TextBox->textCursor().position(), reader->TextBox->toPlainText().size());
    QTest::mouseClick(reader->SpeakButton, Qt::LeftButton);
    QTRY_COMPARE(Heard(), QString("one"));
    QTest::keyClick(reader, Qt::Key_Escape);
    QVERIFY(!reader->Speaking());
  }

  // Pause keeps the word heard; Resume goes on from it. A stop leaves the cursor there, so that
  // Speak goes on from there too; a selection is read alone.
  void pauseAndStopGoOnFromTheWordHeard() {
    StartProgram();
    SetText("one two three four five six seven");
    QTest::mouseClick(reader->SpeakButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Heard(), QString("three"), 10000);
    QTest::mouseClick(reader->PauseButton, Qt::LeftButton);
    QVERIFY(reader->Paused() && !reader->Speaking());
    QCOMPARE(Heard(), QString("three"));
    QCOMPARE(reader->PauseButton->text(), QString("Res&ume"));
    QTest::mouseClick(reader->PauseButton, Qt::LeftButton);
    QVERIFY(reader->Speaking());
    QCOMPARE(WordsMarked().value(0), QString("three"));
    SetText("one two three four five six seven");
    QTest::mouseClick(reader->SpeakButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Heard(), QString("two"), 10000);
    QTest::mouseClick(reader->SpeakButton, Qt::LeftButton);  // Stop
    QTest::mouseClick(reader->SpeakButton, Qt::LeftButton);
    QCOMPARE(WordsMarked().value(0), QString("two"));
    QTextCursor selection = reader->TextBox->textCursor();
    selection.setPosition(8);
    selection.setPosition(18, QTextCursor::KeepAnchor);  // "three four"
    reader->TextBox->setTextCursor(selection);
    QTest::mouseClick(reader->SpeakButton, Qt::LeftButton);
    QCOMPARE(WordsMarked(), (QStringList{"three", "four"}));
  }

  // A file dropped on the text opens; dropped text goes in where it is dropped.
  void dropsOfFilesAndText() {
    StartProgram();
    const QString file = folder->filePath("dropped.txt");
    WriteFile(file, "Dropped in.");
    const auto drop = [this](QMimeData* data) {
      QWidget* target = reader->TextBox->viewport();
      const QPointF at(5, 5);
      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &dropped);
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    drop(&files);
    QCOMPARE(reader->TextBox->toPlainText(), QString("Dropped in."));
    QCOMPARE(reader->FileName(), file);
    QCOMPARE(reader->windowTitle(), QString("dropped.txt - Tellora Reader"));
    QMimeData text;
    text.setText("More. ");
    drop(&text);
    QCOMPARE(reader->TextBox->toPlainText(), QString("More. Dropped in."));
  }

  // Save as WAV writes the speech of the whole text, as tellora wav does; Cancel leaves a file of
  // the name as it was.
  void savesTheWholeText() {
    StartProgram(test::TestVoice(), true);
    const QString text =
        "The first line.\n" + QString("A long line of words, well over a piece. ").repeated(6);
    SetText(text);
    const QString saved = folder->filePath("whole");
    dialogs->answerFile = [&](QFileDialog&) { return saved; };
    reader->SaveWav1Click();
    QCOMPARE(reader->StatusBar->currentMessage(), QString("Saved whole.wav"));
    const QByteArray wav = test::ContentsOf(saved + ".wav");
    const std::vector<std::int16_t> expected =
        tellora::RenderToBuffer(*test::TestVoice(), CodesOf(text));
    QCOMPARE(wav.size(), qsizetype(44 + 2 * expected.size()));
    QVERIFY(std::equal(expected.begin(), expected.end(),
                       reinterpret_cast<const std::int16_t*>(wav.constData() + 44)));

    SetText(LongText());
    test::WhenModalOpens<QProgressDialog>([](QProgressDialog* progress) { progress->cancel(); });
    reader->SaveWav1Click();
    QCOMPARE(test::ContentsOf(saved + ".wav"), wav);
    QVERIFY(reader->StatusBar->currentMessage().startsWith("Saving cancelled"));
    QStringList left = test::EntriesOf(folder->path());
    left.removeAll("tellora.ini");
    QCOMPARE(left, QStringList{"whole.wav"});  // no temporary file either
    QVERIFY(dialogs->errors.isEmpty());
  }

  // The listings are those of tellora hex --format, line by line.
  void copiesTheListingsOfTheCommand_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("C") << "c";
    QTest::newRow("JSON") << "json";
    QTest::newRow("Arduino") << "arduino";
  }
  void copiesTheListingsOfTheCommand() {
    QFETCH(QString, format);
    StartProgram();
    const QString text = "Hello, world.\nThe second line, with 12 dogs.";
    SetText(text);
    reader->CopyAs(*tellora::ListingFormatByName(format.toStdString()));
    QProcess command;
    command.start(TELLORA_COMMAND, {"hex", "--format", format});
    command.write(text.toUtf8() + "\n");
    command.closeWriteChannel();
    QVERIFY(command.waitForFinished(30000));
    QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8(command.readAllStandardOutput()));
  }

  // Edit as Allophones hands the paragraph at the cursor to the Allophones window.
  void editsAParagraphAsAllophones() {
    StartProgram();
    SetText("First paragraph.\nHello there.");
    QTextCursor cursor = reader->TextBox->textCursor();
    cursor.setPosition(20);
    reader->TextBox->setTextCursor(cursor);
    QString line;
    test::WhenModalOpens<TAllophonesForm>([&line](TAllophonesForm* allophones) {
      line = allophones->CodeLine->text();
      allophones->accept();
    });
    reader->EditAsAllophones1Click();
    QCOMPARE(line, QString::fromStdString(tellora::NameList(CodesOf("Hello there."))));
  }

  // No two menus, buttons or captions of the Reader share an access key, nor two items of a menu.
  void accessKeysAreNotShared() {
    StartProgram();
    const auto expectUnique = [](const QStringList& captions, const char* where) {
      QStringList keys;
      for (const QString& caption : captions) keys << QKeySequence::mnemonic(caption).toString();
      QVERIFY2(!keys.contains(QString()), where);
      QVERIFY2(QSet<QString>(keys.begin(), keys.end()).size() == keys.size(),
               qPrintable(QString("%1: %2").arg(where, keys.join(' '))));
    };
    QStringList top;
    for (QAction* menu : reader->menuBar()->actions()) {
      top << menu->text();
      QStringList items;
      for (QAction* item : menu->menu()->actions())
        if (!item->isSeparator()) items << item->text();
      expectUnique(items, qPrintable(menu->text()));
    }
    for (QPushButton* button : {reader->SpeakButton, reader->PauseButton}) top << button->text();
    for (QLabel* label : reader->findChildren<QLabel*>())
      if (label->buddy() != nullptr && label->window() == reader) top << label->text();
    expectUnique(top, "Reader");
  }

  // Ctrl+W closes the Reader; Ctrl+Q ends the program from it too.
  void closesAndEndsTheProgram() {
    StartProgram();
    QVERIFY(QTest::qWaitForWindowActive(reader));
    QTest::keyClick(reader, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!reader->isVisible());
    window->ReadText1Click();
    QVERIFY(QTest::qWaitForWindowActive(reader));
    QTimer::singleShot(0, [this] { QTest::keyClick(reader, Qt::Key_Q, Qt::ControlModifier); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
  }

  // How words are said is at hand, the main window's choice: the codes beside the text follow it.
  void pronouncesAsChosen() {
    StartProgram();
    SetText("the wind");
    const auto codes = [](tellora::Pronunciation how) {
      tellora::Translator translator;
      translator.SetPronunciation(how);
      tellora::CodeString said;
      translator.Translate("the wind", said);
      return QString::fromStdString(tellora::HexList(said));
    };
    const QString byRules = codes(tellora::Pronunciation::Rules);
    const QString byDictionary = codes(tellora::Pronunciation::Dictionary);
    QVERIFY(byRules != byDictionary);
    QTRY_COMPARE(reader->CodesBox->toPlainText(), byRules);
    reader->PronounceBox->setCurrentIndex(1);
    emit reader->PronounceBox->activated(1);
    QVERIFY(window->findChild<QAction*>("PronounceDictionary1")->isChecked());
    QTRY_COMPARE(reader->CodesBox->toPlainText(), byDictionary);
    window->findChild<QAction*>("PronounceRules1")->trigger();
    QCOMPARE(reader->PronounceBox->currentText(), QString("Letter rules"));
    QTRY_COMPARE(reader->CodesBox->toPlainText(), byRules);
  }

  // The Reader comes back as it was left: its place and size, its voice and its file.
  void remembersItsPlaceVoiceAndFile() {
    StartProgram();
    const QString file = folder->filePath("kept.txt");
    WriteFile(file, "Kept for later.");
    QVERIFY(reader->OpenFile(file));
    reader->VoiceBox->setCurrentIndex(1);
    emit reader->VoiceBox->activated(1);
    reader->RateSpinBox->setValue(200);
    reader->resize(520, 380);
    reader->move(31, 42);
    const QRect place = reader->geometry();
    reader->close();
    StartProgram();
    QCOMPARE(reader->FileName(), file);
    QCOMPARE(reader->TextBox->toPlainText(), QString("Kept for later."));
    QCOMPARE(reader->VoiceBox->currentText(), QString("Smooth"));
    QCOMPARE(reader->RateSpinBox->value(), 200);
    QVERIFY(reader->RateSpinBox->isEnabled());
    QCOMPARE(reader->geometry(), place);
  }

 private:
  QWidget* Find(const char* name) { return window->findChild<QWidget*>(name); }
};

QTEST_MAIN(TestReader)
#include "reader_test.moc"
