// tellora-gui as a command: its help, its version, and a start without a display, run as a user
// would run them; and its manual page.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

// Starts the built program as a separate process and judges it only by its exit status and its two
// output streams. Run() clears the display settings first, so what a test sees does not depend on
// the desktop it is started from.
class TestGuiCommand : public QObject {
  Q_OBJECT

  struct TRun {
    // Stays -1 when the program did not start, ran out of time or crashed; no test expects that
    // value.
    int status = -1;
    QString out;
    QString err;
  };

  // Runs tellora-gui with args in the environment of the tests without any display, changed by
  // setting (NAME=VALUE each).
  static TRun Run(const QStringList& args, const QStringList& setting = {},
                  const QString& outputFile = {}) {
    // The child would otherwise inherit the display or Qt platform the tests run with, and the
    // cases without a display would open a window.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(name);
    // Applied after the removal, so a row can put a display back. The text is split at the first
    // '=': "DISPLAY=:4242" gives DISPLAY and ":4242", and a value may hold further '=' signs.
    for (const QString& pair : setting)
      environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
    QProcess program;
    program.setProcessEnvironment(environment);
    // With the output sent to a file, nothing is left to read here and out stays empty.
    if (!outputFile.isEmpty()) program.setStandardOutputFile(outputFile);
    program.start(TELLORA_GUI, args);
    // False when the program could not be started as well as after 30 s.
    if (!program.waitForFinished(30000)) return {};
    // An exit code means something only after a normal exit, so a crash is reported as -1.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAllStandardOutput()),
            QString::fromLocal8Bit(program.readAllStandardError())};
  }

 private slots:
  void answersWithoutOpeningAWindow_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    // The expected texts are regular expressions, hence the escaped brackets; ^ ties the match to
    // the start of the output.
    QTest::newRow("--help") << QStringList{"--help"}
                            << "^Usage: tellora-gui \\[--help\\] \\[--version\\]";
    QTest::newRow("-h") << QStringList{"-h"} << "^Usage: tellora-gui";
    QTest::newRow("--version") << QStringList{"--version"} << "^tellora-gui " TELLORA_VERSION "\n$";
    // Qt's own option and its value must be passed over before --version is found.
    QTest::newRow("after a Qt option")
        << QStringList{"-style", "fusion", "--version"} << "^tellora-gui ";
  }
  void answersWithoutOpeningAWindow() {
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    const TRun run = Run(args);
    QCOMPARE(run.status, 0);
    QVERIFY2(QRegularExpression(out).match(run.out).hasMatch(), qPrintable(run.out));
    QCOMPARE(run.err, QString());
  }

  void aHelpThatCannotBeWrittenIsAFailure() {
    // /dev/full can be opened, but each write to it fails with "No space left on device", so the
    // program has to notice the failed write.
    const TRun run = Run({"--help"}, {}, "/dev/full");
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, "tellora-gui: could not write to standard output: No space left on device\n");
  }

  // Without a display: one plain line on standard error and status 1, not Qt's abort.
  void withoutADisplaySaysSoInOneLine_data() {
    QTest::addColumn<QStringList>("setting");
    QTest::addColumn<QString>("line");
    QTest::newRow("no DISPLAY")
        << QStringList{}
        << "tellora-gui: cannot open a window: no display (DISPLAY is not set); use "
           "tellora, or xvfb-run tellora-gui\n";
    // The variable is set but no X server is expected at that number, so the message names the
    // display instead of calling it unset.
    QTest::newRow("DISPLAY that answers not")
        << QStringList{"DISPLAY=:4242"}
        << "tellora-gui: cannot open a window on the display \":4242\"; use "
           "tellora, or xvfb-run tellora-gui\n";
  }
  void withoutADisplaySaysSoInOneLine() {
    QFETCH(QStringList, setting);
    QFETCH(QString, line);
    const TRun run = Run({}, setting);
    QCOMPARE(run.status, 1);
    // Compared whole, so an extra line from Qt would fail the test too.
    QCOMPARE(run.err, line);
    QCOMPARE(run.out, QString());
  }

  // The page reads without groff's warnings and names every option of --help.
  void manualPageCoversTheOptions() {
    QProcess groff;
    // -ww turns on all warnings. -P hands -cbou to the terminal driver, which then prints plain
    // text without overstriking, and HY=0 stops hyphenation; either would break up an option name
    // and hide it from the search below.
    groff.start("groff", {"-man", "-Tascii", "-ww", "-P-cbou", "-rHY=0", TELLORA_GUI_MAN_PAGE});
    QVERIFY(groff.waitForFinished(30000));
    QCOMPARE(QString::fromLocal8Bit(groff.readAllStandardError()), QString());
    const QString page = QString::fromLocal8Bit(groff.readAllStandardOutput());
    const QString help = Run({"--help"}).out;
    // An option must follow the start of the text, a blank, a comma or '['. So "[--help]" gives
    // "--help", while the "-gui" in "tellora-gui" is not taken for an option.
    const QRegularExpression option("(?:^|[ ,\\[])(--?[a-z][a-z-]*)");
    int options = 0;
    for (auto match = option.globalMatch(help); match.hasNext(); ++options) {
      const QString name = match.next().captured(1);
      QVERIFY2(page.contains(name), qPrintable(name + " is not in the page"));
    }
    // An empty help text would pass the loop without a single check; this makes sure that there
    // was something to compare.
    QVERIFY(options >= 3);
  }
};

// The test needs no display itself, since this main creates only a QCoreApplication.
QTEST_GUILESS_MAIN(TestGuiCommand)
#include "gui_command_test.moc"
