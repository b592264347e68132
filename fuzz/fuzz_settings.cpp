// The serial settings loader on arbitrary INI files. Loading must not fail; OK without a change
// must either save settings that load back the same, or refuse and leave the file as it was.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "comm_settings.h"
#include "diagnostics.h"

using tellora::TCommSettingsForm;
using tellora::fuzz::Fail;

namespace {

QTemporaryDir* gFolder = nullptr;

bool SameSettings(const TCommSettingsForm& a, const TCommSettingsForm& b) {
  return a.GetConnector() == b.GetConnector() && a.GetBaudRate() == b.GetBaudRate() &&
         a.GetDataBits() == b.GetDataBits() && a.GetParity() == b.GetParity() &&
         a.GetStopBits() == b.GetStopBits() && a.GetWriteDelay() == b.GetWriteDelay();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication application(*argc, *argv);
  static QTemporaryDir folder;  // removed with everything in it when the run ends
  gFolder = &folder;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A new name for every input: the INI reader caches files by name and modification time.
  static int inputNumber = 0;
  const QString path = gFolder->filePath(QString("tellora-%1.ini").arg(++inputNumber));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }

  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    TCommSettingsForm loaded(path, nullptr, {});
    // A refused save shows a modal message box; close it as a user would. The timer dies with
    // the dialog when no box came up.
    QTimer::singleShot(0, &loaded, [] {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    loaded.OKButton->click();
    if (loaded.result() == QDialog::Accepted) {
      const TCommSettingsForm reloaded(path, nullptr, {});
      if (!SameSettings(loaded, reloaded)) Fail("settings changed by saving them unchanged", input);
    } else {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly) || file.readAll().toStdString() != input) {
        Fail("a refused save changed the file", input);
      }
    }
  }
  QFile::remove(path);
  return 0;
}
