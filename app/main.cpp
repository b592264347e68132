// tellora-gui: the main window of Tellora.
#include <QApplication>
#include <QMessageBox>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "About.h"
#include "CommSettings.h"
#include "MainForm.h"
#include "ProgramIcon.h"
#include "ini_file.h"
#include "sdl_output.h"
#include "tellora/version.h"
#include "tellora/voice.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: tellora-gui [--help] [--version] [Qt options] [FILE]\n"
    "\n"
    "Opens the Tellora window: type a line of English, and it shows the SP0256-AL2 allophone\n"
    "codes, speaks them, saves the speech as a WAV file or sends the codes to speech hardware\n"
    "on a serial port. With a text FILE, the Reader window opens on it as well, to read it\n"
    "aloud whatever its length (File > Read Text..., Ctrl+R, in the window).\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "The window needs a display (DISPLAY or WAYLAND_DISPLAY); without one, use the command\n"
    "tellora, or run the window on a virtual display with xvfb-run. Qt's own options, such as\n"
    "-platform or -display, are taken as well. The voice is looked for in ./phonemes, then\n"
    "in $TELLORA_PHONEMES, then in the installed voice; the settings are kept in\n"
    "$TELLORA_CONFIG, or else in tellora.ini in $XDG_CONFIG_HOME/tellora or ~/.config/tellora.\n"
    "\n"
    "See tellora-gui(1) and the user guide (Help > Tellora User Guide, F1).\n";

// --help and --version are answered before Qt is asked for a display. Anything else is Qt's.
bool AnsweredFromCommandLine(int argc, char** argv, int& status) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
      std::fputs(kUsage, stdout);
    } else if (std::strcmp(argument, "--version") == 0) {
      std::printf("tellora-gui %s\n", TELLORA_VERSION_STRING);
    } else {
      continue;
    }
    status = EXIT_SUCCESS;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "tellora-gui: could not write to standard output: %s\n",
                   std::strerror(errno));
      status = EXIT_FAILURE;
    }
    return true;
  }
  return false;
}

// Qt ends the program with an abort, and lines of plugin messages, when it finds no display.
// Until the application object stands, its messages wait here; a fatal one becomes one plain line
// and status 1, the others are passed on once the window can open.
std::string gWaitingMessages;

void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    gWaitingMessages += message.toStdString() + '\n';
    return;
  }
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') {
    std::fprintf(
        stderr,
        "tellora-gui: cannot open a window on the display \"%s\"; use tellora, or xvfb-run "
        "tellora-gui\n",
        display);
  } else {
    std::fputs(
        "tellora-gui: cannot open a window: no display (DISPLAY is not set); use tellora, or "
        "xvfb-run tellora-gui\n",
        stderr);
  }
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

// What Qt has not taken of the arguments: at most one file to read. Anything else is told on
// standard error.
bool FilesToRead(const QStringList& arguments, QStringList& files) {
  const auto refuse = [](const QString& why) {
    std::fprintf(stderr, "tellora-gui: %s (see tellora-gui --help)\n", qPrintable(why));
    return false;
  };
  for (const QString& argument : arguments) {
    if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-"))
      return refuse(QStringLiteral("unknown option %1").arg(argument));
    files << argument;
  }
  if (files.size() > 1) return refuse(QStringLiteral("one FILE at most, not %1").arg(files.size()));
  return true;
}

// Null when no folder is found, which RunWindows and SilenceNotice both allow for.
std::shared_ptr<const tellora::SampleVoice> LoadVoice() {
  const std::string folder = tellora::FindPhonemeFolder();
  if (folder.empty()) return nullptr;
  return std::make_shared<const tellora::SampleVoice>(tellora::SampleVoice::Load(folder));
}

int RunWindows(const QStringList& files) {
  const auto voice = LoadVoice();
  auto output = std::make_unique<tellora::TSdlOutput>();
  // An output that cannot be set up at start-up is not tried again: the window stays silent.
  QString outputError;
  try {
    output->Open(voice ? voice->Format() : tellora::PcmFormat{});
  } catch (const tellora::AudioOutputError& error) {
    outputError = QString::fromLocal8Bit(error.what());
    output.reset();
  }
  auto mainForm =
      std::make_unique<TForm1>(voice, std::move(output), std::make_unique<TDesktopDialogs>());
  Form1 = mainForm.get();
  auto commSettingsForm =
      std::make_unique<tellora::TCommSettingsForm>(tellora::DefaultIniPath(), Form1);
  CommSettingsForm = commSettingsForm.get();
  auto aboutForm = std::make_unique<TAboutForm>(Form1);
  AboutForm = aboutForm.get();
  Form1->UseDialogs(CommSettingsForm, AboutForm);
  // Told on the status line, so that a machine without sound still starts without a question.
  if (!outputError.isEmpty()) Form1->NoSound(outputError);
  Form1->show();
  if (!files.isEmpty()) Form1->ReadFile(files.first());
  const int status = QApplication::exec();
  AboutForm = nullptr;
  aboutForm.reset();
  CommSettingsForm = nullptr;
  commSettingsForm.reset();
  Form1 = nullptr;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (int status = 0; AnsweredFromCommandLine(argc, argv, status)) return status;
  qInstallMessageHandler(StartupMessages);
  QApplication application(argc, argv);
  qInstallMessageHandler(nullptr);
  std::fputs(gWaitingMessages.c_str(), stderr);
  QApplication::setApplicationName(QStringLiteral("tellora"));
  QApplication::setDesktopFileName(QStringLiteral("tellora"));
  QApplication::setWindowIcon(ProgramIcon());
  try {
    QStringList files;
    if (!FilesToRead(QApplication::arguments().mid(1), files)) return 2;
    return RunWindows(files);
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, QStringLiteral("Tellora"), QString::fromLocal8Bit(error.what()));
  } catch (...) {
    QMessageBox::critical(nullptr, QStringLiteral("Tellora"),
                          QStringLiteral("Tellora could not start."));
  }
  return 1;
}
