// tellora-gui: the main window of Tellora.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <exception>
#include <memory>

#include "About.h"
#include "MainForm.h"
#include "audio_library.h"

namespace {

int RunWindows() {
  auto mainForm = std::make_unique<TForm1>(nullptr, std::make_unique<TDesktopDialogs>());
  Form1 = mainForm.get();
  // The serial settings dialog is created here, after the main window and before the About box.
  auto aboutForm = std::make_unique<TAboutForm>(Form1);
  AboutForm = aboutForm.get();
  Form1->show();
  const int status = QApplication::exec();
  AboutForm = nullptr;
  aboutForm.reset();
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
