// tellora-gui: the main window of Tellora.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <exception>
#include <memory>

#include "About.h"
#include "MainForm.h"
#include "audio_library.h"
#include "comm_settings.h"

namespace {

int RunWindows() {
  auto mainForm = std::make_unique<TForm1>(nullptr, std::make_unique<TDesktopDialogs>());
  Form1 = mainForm.get();
  auto commSettingsForm = std::make_unique<tellora::TCommSettingsForm>(tellora::DefaultIniPath(), Form1);
  CommSettingsForm = commSettingsForm.get();
  auto aboutForm = std::make_unique<TAboutForm>(Form1);
  AboutForm = aboutForm.get();
  Form1->show();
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
