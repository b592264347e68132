// File > Save... with the save dialog answered by a script: names, replacing, cancelling,
// failures, and the working folder.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

#include "MainForm.h"
#include "SaveName.h"
#include "app_test_support.h"
#include "wav_fixtures.h"

namespace {

// The size of the WAV header before the samples: a file of just this size holds no sound.
constexpr qint64 kHeaderBytes = 44;

void WriteFileText(const QString& path, const QByteArray& text) {
  // Comparing the count catches a short write. The file closes on return, so the window finds the
  // text complete.
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
}

}  // namespace

// Each test sets the text and the dialog's answer, triggers Save and then looks at what is left:
// the files in folder, the errors that dialogs collected and the status line. Listing the whole
// folder, rather than looking for one name, also shows up temporary files left behind.
class TestSave : public QObject {
  Q_OBJECT

  test::TScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<TForm1> window;
  std::unique_ptr<QTemporaryDir> folder;      // where the user saves
  std::unique_ptr<QTemporaryDir> workFolder;  // the working folder while saving
  QString startFolder;

  // The voice in ./phonemes, where the program looks first.
  static std::shared_ptr<const tellora::SampleVoice> Voice() {
    // The search starts from the working folder, so this may be called only after init has moved
    // there and written the voice.
    return std::make_shared<const tellora::SampleVoice>(
        tellora::SampleVoice::Load(tellora::FindPhonemeFolder()));
  }
  QLineEdit* Input() { return window->findChild<QLineEdit*>("Edit1"); }
  QLineEdit* Output() { return window->findChild<QLineEdit*>("Edit2"); }
  QString Status() { return window->findChild<QStatusBar*>("StatusBar1")->currentMessage(); }
  // The tests look at the results straight after this, with no wait: the save has to be finished
  // when trigger returns.
  void Save() { window->findChild<QAction*>("Save1")->trigger(); }
  // The dialog's answer: a name in the test's folder.
  void Answer(const QString& name) {
    const QString path = folder->filePath(name);
    // The path is captured by value because the answer is asked for after Answer has returned.
    dialogs->answerFile = [path](QFileDialog&) { return path; };
  }

 private slots:
  void init() {
    folder = std::make_unique<QTemporaryDir>();
    workFolder = std::make_unique<QTemporaryDir>();
    // The working folder belongs to the whole process, so it is kept here for cleanup to put back.
    startFolder = QDir::currentPath();
    QDir::setCurrent(workFolder->path());
    // A small voice in ./phonemes, where the program looks first.
    QVERIFY(QDir(workFolder->path()).mkdir("phonemes"));
    // Each sample is 50 frames of 16 bits, 100 bytes or about 2 ms, which keeps the saved files
    // small yet clearly longer than a header.
    tellora::testing::WriteVoice(workFolder->filePath("phonemes").toStdString(), {22050, 1, 16},
                                 50);
    auto scripted = std::make_unique<test::TScriptedDialogs>();
    // Taken before the move below hands the object to the window; the pointer is good only as long
    // as the window lives.
    dialogs = scripted.get();
    window = std::make_unique<TForm1>(Voice(), nullptr, std::move(scripted));
    window->show();
  }
  void cleanup() {
    window.reset();
    // Leave the working folder before it is deleted, or the process would stand in a folder that
    // no longer exists.
    QDir::setCurrent(startFolder);
    folder.reset();
    workFolder.reset();
  }

  void asksWithTheSameConfiguredDialogEachTime() {
    QList<QFileDialog*> asked;
    dialogs->answerFile = [&](QFileDialog& dialog) {
      asked << &dialog;
      // The checks return without a value on failure, so they run in a lambda of their own; the
      // answer itself must return a QString.
      [&] {
        QCOMPARE(dialog.windowTitle(), QString("Save WAV File"));
        QCOMPARE(dialog.nameFilters(), QStringList{"Wave Files (*.wav)"});
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));  // asks before replacing
        QCOMPARE(dialog.objectName(), QString("SaveDialog"));
      }();
      // An empty name is how the dialog reports Cancel, so neither call writes a file.
      return QString();
    };
    Save();
    Save();
    QCOMPARE(asked.size(), 2);
    // Equal addresses mean that one dialog object serves both saves.
    QCOMPARE(asked[0], asked[1]);
  }

  void completesTheWavExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("mixed case kept") << "speech.Wav"
                                     << "speech.Wav";
    // Only the last part of the path counts: the .wav of the folder is no extension of "take". The
    // path is merely text here and nothing is written to it.
    QTest::newRow("dot in a folder name") << "/tmp/v.wav/take"
                                          << "/tmp/v.wav/take.wav";
    QTest::newRow("just the extension") << ".wav"
                                        << ".wav";
  }
  void completesTheWavExtension() {
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QCOMPARE(WithWavExtension(typed), saved);
  }

  void savesUnderTheCompletedName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("speech") << "speech"
                            << "speech.wav";
    QTest::newRow("speech.WAV") << "speech.WAV"
                                << "speech.WAV";
    QTest::newRow("a") << "a"
                       << "a.wav";
    // ".wave" is not ".wav", so the extension is added after it instead of replacing it.
    QTest::newRow("x.wave") << "x.wave"
                            << "x.wave.wav";
  }
  void savesUnderTheCompletedName() {
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    Input()->setText("Hello");
    Answer(typed);
    Save();
    QCOMPARE(dialogs->errors, QStringList());
    QCOMPARE(test::EntriesOf(folder->path()), QStringList{saved});
    const QByteArray wav = test::ContentsOf(folder->filePath(saved));
    QVERIFY(wav.startsWith("RIFF"));
    QVERIFY(wav.size() > kHeaderBytes);  // the speech is in it
    QVERIFY(Output()->text().startsWith("0x"));
    QCOMPARE(Status(), "Saved " + saved);  // a save is confirmed
    // No wait cursor may outlast the save; the read-only test checks the same after a failure.
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void replacesAnExistingFile() {
    const QString target = folder->filePath("speech.wav");
    WriteFileText(target, "not speech");
    Input()->setText("Hello");
    Answer("speech");
    Save();
    QCOMPARE(dialogs->errors, QStringList());
    QVERIFY(test::ContentsOf(target).startsWith("RIFF"));
    QCOMPARE(test::EntriesOf(folder->path()), QStringList{"speech.wav"});
  }

  void emptyTextSavesTheHeaderOnly() {
    Answer("silence");
    // Edit1 is left empty, so there are no samples to follow the 44 bytes.
    Save();
    QCOMPARE(test::ContentsOf(folder->filePath("silence.wav")).size(), kHeaderBytes);
  }

  void cancelStillTranslatesAndLeavesNoFile() {
    Input()->setText("Hello");
    // No answer was scripted, which counts as Cancel. The codes must appear all the same.
    Save();
    QVERIFY(Output()->text().startsWith("0x"));
    QCOMPARE(test::EntriesOf(folder->path()), QStringList());
    QCOMPARE(test::EntriesOf(workFolder->path()), QStringList{"phonemes"});
    QCOMPARE(dialogs->errors, QStringList());
  }

  void readOnlyFolderIsReportedAndKeepsTheFile() {
    const QString target = folder->filePath("speech.wav");
    WriteFileText(target, "mine");
    Input()->setText("Hello");
    Answer("speech.wav");
    test::InReadOnlyFolder(folder->path(), [&] {
      Save();
      return 0;
    });
    QCOMPARE(dialogs->errors.size(), 1);
    // The message has to name the full path, so that the user knows which file was not written.
    QVERIFY2(dialogs->errors[0].contains(target), qPrintable(dialogs->errors[0]));
    QCOMPARE(test::ContentsOf(target), QByteArray("mine"));
    QCOMPARE(test::EntriesOf(folder->path()), QStringList{"speech.wav"});
    // "Saved ..." must not appear after a failure.
    QCOMPARE(Status(), QString());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void fullDiskIsReportedAndKeepsTheFile() {
    const QString target = folder->filePath("speech.wav");
    WriteFileText(target, "mine");
    Input()->setText("Hello, world");
    Answer("speech.wav");
    // The limit is 54 bytes: the header and five 16-bit samples fit, so the write fails part of
    // the way through, when some of the file has already been made.
    test::WithFileSizeLimit(kHeaderBytes + 10, [&] {
      Save();
      return 0;
    });
    QCOMPARE(dialogs->errors.size(), 1);
    QCOMPARE(test::ContentsOf(target), QByteArray("mine"));
    QCOMPARE(test::EntriesOf(folder->path()), QStringList{"speech.wav"});
  }

  // The desktop's own dialog, answered through its widgets: picking an existing file asks first.
  void desktopDialogAsksBeforeReplacing_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("replace") << true;
    QTest::newRow("keep") << false;
  }
  void desktopDialogAsksBeforeReplacing() {
    QFETCH(bool, replace);
    TForm1 desktopWindow(Voice(), nullptr, std::make_unique<TDesktopDialogs>());
    const QString target = folder->filePath("speech.wav");
    WriteFileText(target, "mine");
    bool asked = false;
    // Set up before the trigger below, which does not return until the modal dialog is closed. The
    // inner handler is likewise set before Return is pressed, as that key brings up the question.
    test::WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
      test::WhenModalOpens<QMessageBox>([&, dialog](QMessageBox* question) {
        asked = true;
        question->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        // After No the file dialog stays open for another name; it must be closed too, or the save
        // would never return.
        if (!replace) dialog->reject();
      });
      // The user types the whole path of the existing file and presses Enter.
      auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
      // fileNameEdit is the name box of Qt's own dialog; a native dialog has no such widget to
      // find.
      nameBox->setText(target);
      QTest::keyClick(nameBox, Qt::Key_Return);
    });
    desktopWindow.findChild<QAction*>("Save1")->trigger();
    // Without this the "replace" row would also pass if the file were overwritten with no
    // question.
    QVERIFY(asked);
    QCOMPARE(test::ContentsOf(target).startsWith("RIFF"), replace);
    QCOMPARE(test::EntriesOf(folder->path()), QStringList{"speech.wav"});
  }

  // Qt's own dialog, fitted as the desktop's dialogs run it, shows its columns whole: every
  // date, size and type, and the places.
  void desktopDialogShowsItsColumnsWhole() {
    WriteFileText(folder->filePath("speech.wav"), "RIFF");
    QVERIFY(QDir(folder->path()).mkdir("takes"));
    QFileDialog* dialog = window->findChild<QFileDialog*>("SaveDialog");
    dialog->setDirectory(folder->path());
    FitFileDialog(*dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* files = dialog->findChild<QTreeView*>("treeView");
    auto* places = dialog->findChild<QListView*>("sidebar");
    QVERIFY(files != nullptr && places != nullptr);
    // The file model reads the folder in the background, so the two entries, speech.wav and takes,
    // may come in late.
    QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 2);
    // Column 0, the file name, is left out: it alone may be cut short.
    for (int column = 1; column < files->header()->count(); ++column) {
      if (files->header()->isSectionHidden(column)) continue;
      // QTreeView makes sizeHintForColumn protected, while the base class has it public, hence the
      // cast.
      QVERIFY2(static_cast<QAbstractItemView*>(files)->sizeHintForColumn(column) <=
                   files->header()->sectionSize(column),
               qPrintable(QString::number(column)));
    }
    // The columns together must fit the view, so that nothing has to be scrolled sideways to be
    // seen.
    QVERIFY2(
        files->header()->length() <= files->viewport()->width(),
        qPrintable(
            QString("%1 > %2").arg(files->header()->length()).arg(files->viewport()->width())));
    QVERIFY2(
        places->sizeHintForColumn(0) <= places->viewport()->width(),
        qPrintable(
            QString("%1 > %2").arg(places->sizeHintForColumn(0)).arg(places->viewport()->width())));
    // Widening for the columns must stop at the screen's edge.
    QVERIFY(dialog->width() <= dialog->screen()->availableGeometry().width());
    dialog->reject();
  }

  void restoresTheWorkingFolderAfterBrowsing_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("saved") << false;
    QTest::newRow("cancelled") << true;
  }
  void restoresTheWorkingFolderAfterBrowsing() {
    QFETCH(bool, cancelled);
    const QString start = QDir::currentPath();
    QTemporaryDir elsewhere;
    const QString target = folder->filePath("speech.wav");
    Input()->setText("Hello");
    dialogs->answerFile = [&](QFileDialog&) {
      // Stands in for a dialog that moves the working folder while the user browses. It happens
      // for Cancel too, so both rows expect the start folder back.
      QDir::setCurrent(elsewhere.path());
      return cancelled ? QString() : target;
    };
    Save();
    QCOMPARE(QDir::currentPath(), start);
    QCOMPARE(QFileInfo::exists(target), !cancelled);
    // The voice in the working folder was found again for the speech.
    if (!cancelled) QVERIFY(QFileInfo(target).size() > kHeaderBytes);
  }
};

QTEST_MAIN(TestSave)
#include "save_test.moc"
