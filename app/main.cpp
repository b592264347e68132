// tellora-gui: the main window of Tellora.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QStatusBar>

#include <exception>
#include <memory>

#include "About.h"
#include "MainForm.h"
#include "comm_settings.h"
#include "sdl_audio_library.h"
#include "speech/sample_files.h"

namespace {

// Why nothing will be heard, or an empty text when the voice and the sound output are there.
QString SilenceReason(const tellora::TSdlAudioLibrary& audio) {
  if (tellora::FindPhonemeFolder({}).empty()) {
    return QStringLiteral("Voice not found in %1: nothing will be heard.")
        .arg(QString::fromStdString(tellora::PhonemeFolderCandidates()));
  }
  if (!audio.HasOutput()) {
    return QStringLiteral("No sound output (%1): nothing will be heard, but File > Save... works.")
        .arg(QString::fromStdString(audio.InitError()));
  }
  return {};
}

int RunWindows() {
  auto audio = std::make_unique<tellora::TSdlAudioLibrary>();
  const tellora::TSdlAudioLibrary& sound = *audio;
  auto mainForm = std::make_unique<TForm1>(std::move(audio), std::make_unique<TDesktopDialogs>());
  Form1 = mainForm.get();
  auto commSettingsForm = std::make_unique<tellora::TCommSettingsForm>(tellora::DefaultIniPath(), Form1);
  CommSettingsForm = commSettingsForm.get();
  auto aboutForm = std::make_unique<TAboutForm>(Form1);
  AboutForm = aboutForm.get();
  Form1->show();
  // Told on the status line, so that a machine without sound still starts without a question.
  Form1->statusBar()->showMessage(SilenceReason(sound));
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
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tellora"));
  QApplication::setDesktopFileName(QStringLiteral("tellora"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tellora-32.png")));
  try {
    return RunWindows();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, QStringLiteral("Tellora"), QString::fromLocal8Bit(error.what()));
  } catch (...) {
    QMessageBox::critical(nullptr, QStringLiteral("Tellora"), QStringLiteral("Tellora could not start."));
  }
  return 1;
}
