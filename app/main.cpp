// tellora-gui: the main window of Tellora.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QStatusBar>

#include <exception>
#include <memory>

#include "About.h"
#include "MainForm.h"
#include "CommSettings.h"
#include "ini_file.h"
#include "sdl_output.h"
#include "tellora/voice.hpp"

namespace {

// Why nothing (or not everything) will be heard, or an empty text when voice and sound are there.
QString SilenceReason(const tellora::SampleVoice* voice, const QString& outputError) {
  if (voice == nullptr) {
    return QStringLiteral("Voice not found in %1: nothing will be heard.")
        .arg(QString::fromStdString(tellora::PhonemeFolderCandidates()));
  }
  if (!outputError.isEmpty()) {
    return QStringLiteral("No sound output (%1): nothing will be heard, but File > Save... works.")
        .arg(outputError);
  }
  if (!voice->Usable()) {
    return QStringLiteral("No sample of the voice could be loaded (%1: %2): nothing will be heard.")
        .arg(QString::fromStdString(voice->Failures().front().path),
             QString::fromStdString(voice->Failures().front().reason));
  }
  if (const auto& failures = voice->Failures(); !failures.empty()) {
    return QStringLiteral("%1 of the 64 samples could not be loaded and stay silent (%2: %3).")
        .arg(failures.size())
        .arg(QString::fromStdString(failures.front().path), QString::fromStdString(failures.front().reason));
  }
  return {};
}

std::shared_ptr<const tellora::SampleVoice> LoadVoice() {
  const std::string folder = tellora::FindPhonemeFolder();
  if (folder.empty()) return nullptr;
  return std::make_shared<const tellora::SampleVoice>(tellora::SampleVoice::Load(folder));
}

int RunWindows() {
  const auto voice = LoadVoice();
  auto output = std::make_unique<tellora::TSdlOutput>();
  QString outputError;
  try {
    output->Open(voice ? voice->Format() : tellora::PcmFormat{});
  } catch (const tellora::AudioOutputError& error) {
    outputError = QString::fromLocal8Bit(error.what());
  }
  auto mainForm = std::make_unique<TForm1>(voice, std::move(output), std::make_unique<TDesktopDialogs>());
  Form1 = mainForm.get();
  auto commSettingsForm = std::make_unique<tellora::TCommSettingsForm>(tellora::DefaultIniPath(), Form1);
  CommSettingsForm = commSettingsForm.get();
  auto aboutForm = std::make_unique<TAboutForm>(Form1);
  AboutForm = aboutForm.get();
  Form1->UseDialogs(CommSettingsForm, AboutForm);
  Form1->show();
  // Told on the status line, so that a machine without sound still starts without a question.
  QString notice = SilenceReason(voice.get(), outputError);
  if (const std::string refusal = tellora::TIniFile(tellora::DefaultIniPath()).Refusal(); !refusal.empty()) {
    notice += QStringLiteral(" The options file is not used: %1.").arg(QString::fromStdString(refusal));
  }
  Form1->statusBar()->showMessage(notice.trimmed());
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
