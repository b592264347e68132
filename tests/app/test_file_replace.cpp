// Saving through a fresh file beside the target: the name rule, replacement, and every failure.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>


#include <fstream>

#include "FileReplace.h"
#include "app_test_support.h"

namespace {

// Gives false if the file cannot be opened or the text cannot be written. The flush comes before
// the result is taken, since a short text may sit in the stream's buffer and a full disk would
// otherwise show up only in the destructor, unseen.
bool WriteText(const std::string& path, const char* text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

// ReplaceFile hands the callback the path to write to, and the callback returns whether it
// succeeded. An empty result means the target was replaced; any other is the message for the user.
class TestFileReplace : public QObject {
  Q_OBJECT

 private slots:
  // Only the end of the name counts, in any case: "x.wave" does not end in ".wav" and gains it,
  // and a ".wav" in a folder's name does not help "take".
  void completesWavExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "speech" << "speech.wav";
    QTest::newRow("upper case kept") << "speech.WAV" << "speech.WAV";
    QTest::newRow("mixed case kept") << "speech.Wav" << "speech.Wav";
    QTest::newRow("shorter than an extension") << "a" << "a.wav";
    QTest::newRow("other extension") << "x.wave" << "x.wave.wav";
    QTest::newRow("folder with a dot") << "/tmp/v.wav/take" << "/tmp/v.wav/take.wav";
  }
  void completesWavExtension() {
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QCOMPARE(WithWavExtension(typed), saved);
  }

  void replacesExistingFileAndLeavesNothingElse() {
    QTemporaryDir folder;
    const QString target = folder.filePath("speech.wav");
    QVERIFY(WriteText(target.toStdString(), "old"));
    std::string writtenTo;
    const QString failure = ReplaceFile(target, [&](const std::string& path) {
      writtenTo = path;
      return WriteText(path, "new");
    });
    QCOMPARE(failure, QString());
    QCOMPARE(test::ContentsOf(target), QByteArray("new"));
    // EntriesOf lists hidden names too, so a leftover fresh file would show under any name.
    QCOMPARE(test::EntriesOf(folder.path()), QStringList{"speech.wav"});
    // The fresh file was made in the target's folder, so the rename cannot cross file systems.
    QCOMPARE(QFileInfo(QString::fromStdString(writtenTo)).absolutePath(), QFileInfo(target).absolutePath());
  }

  void newFileGetsUsualPermissions() {
    QTemporaryDir folder;
    const QString target = folder.filePath("speech.wav");
    // The umask belongs to the whole process, so it is fixed for this call and put back before the
    // checks, which return early on failure. With 022 a usual new file gets 0644, readable by
    // others; one left private at 0600 would fail the test.
    const mode_t old = ::umask(022);
    const QString failure = ReplaceFile(target, [](const std::string& path) { return WriteText(path, "x"); });
    ::umask(old);
    QCOMPARE(failure, QString());
    QVERIFY(QFile::permissions(target).testFlag(QFileDevice::ReadOther));
  }

  void failedWriteKeepsExistingFile() {
    QTemporaryDir folder;
    const QString target = folder.filePath("speech.wav");
    QVERIFY(WriteText(target.toStdString(), "old"));
    // The callback leaves a partly written file and then reports failure: that file must go and
    // the target must keep its content.
    const QString failure = ReplaceFile(target, [](const std::string& path) {
      WriteText(path, "half");
      return false;
    });
    QVERIFY(failure.contains(target));
    QCOMPARE(test::ContentsOf(target), QByteArray("old"));
    QCOMPARE(test::EntriesOf(folder.path()), QStringList{"speech.wav"});
  }

  // A real write failure from the file system: the file-size limit ends the write part-way.
  void fullDiskKeepsExistingFile() {
    QTemporaryDir folder;
    const QString target = folder.filePath("speech.wav");
    QVERIFY(WriteText(target.toStdString(), "old"));
    // The text has 25 bytes against a limit of 8, so WriteText returns false. The old content is
    // written before the limit applies, and the limit is lifted before the checks.
    const QString failure = test::WithFileSizeLimit(8, [&] {
      return ReplaceFile(target, [](const std::string& path) { return WriteText(path, "far more than eight bytes"); });
    });
    QVERIFY(!failure.isEmpty());
    QCOMPARE(test::ContentsOf(target), QByteArray("old"));
    QCOMPARE(test::EntriesOf(folder.path()), QStringList{"speech.wav"});
  }

  void readOnlyFolderKeepsExistingFile() {
    QTemporaryDir folder;
    const QString target = folder.filePath("speech.wav");
    QVERIFY(WriteText(target.toStdString(), "old"));
    bool wrote = false;
    const QString failure = test::InReadOnlyFolder(folder.path(), [&] {
      // The assignment also serves as the callback's result, so wrote turns true only if the
      // callback ran and its write succeeded.
      return ReplaceFile(target, [&](const std::string& path) { return wrote = WriteText(path, "new"); });
    });
    // This is the system's own text for the error, so the message must carry the real cause.
    QVERIFY2(failure.contains("Permission denied"), qPrintable(failure));
    QVERIFY(!wrote);
    QCOMPARE(test::ContentsOf(target), QByteArray("old"));
    QCOMPARE(test::EntriesOf(folder.path()), QStringList{"speech.wav"});
  }

  void targetThatIsAFolderIsLeftAlone() {
    QTemporaryDir folder;
    // A file cannot be renamed over a folder, so the replacement has to fail and leave no fresh
    // file behind.
    QVERIFY(QDir(folder.path()).mkdir("speech.wav"));
    const QString failure =
        ReplaceFile(folder.filePath("speech.wav"), [](const std::string& path) { return WriteText(path, "new"); });
    QVERIFY(!failure.isEmpty());
    QVERIFY(QFileInfo(folder.filePath("speech.wav")).isDir());
    QCOMPARE(test::EntriesOf(folder.path()), QStringList{"speech.wav"});
  }
};

// No widgets are used in these tests, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestFileReplace)
#include "test_file_replace.moc"
