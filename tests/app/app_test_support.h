#pragma once
// Helpers for the window tests: scripted dialogs, a recording audio library, and real file-system
// failures (a read-only folder, a full disk).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QStatusBar>
#include <QTimer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <vector>

#include "UserDialogs.h"
#include "audio_library.h"

namespace test {

inline QByteArray ContentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every name in a folder, hidden ones included, sorted.
inline QStringList EntriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

// Runs fn with writes beyond limitBytes failing (EFBIG), as on a full disk.
template <typename Fn>
auto WithFileSizeLimit(rlim_t limitBytes, Fn fn) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = old;
  limited.rlim_cur = limitBytes;
  setrlimit(RLIMIT_FSIZE, &limited);
  auto result = fn();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  return result;
}

// Runs fn with folder read-only. Root may write anywhere, so a root test process acts as the
// unprivileged user "nobody" meanwhile.
template <typename Fn>
auto InReadOnlyFolder(const QString& folder, Fn fn) {
  const QByteArray path = QFile::encodeName(folder);
  ::chmod(path.constData(), 0555);
  const bool asRoot = ::geteuid() == 0;
  if (asRoot && ::seteuid(65534) != 0) throw std::runtime_error("cannot act as nobody");
  auto result = fn();
  if (asRoot && ::seteuid(0) != 0) throw std::runtime_error("cannot act as root again");
  ::chmod(path.constData(), 0700);
  return result;
}

// Runs answer(dialog) once a modal dialog of type T has opened, within 20 s. It polls, since a
// command may let waiting events run before it opens its dialog.
template <typename T>
void WhenModalOpens(std::function<void(T*)> answer) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QElapsedTimer waited;
  waited.start();
  QObject::connect(poll, &QTimer::timeout, [poll, answer, waited] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog == nullptr && !waited.hasExpired(20000)) return;
    poll->stop();
    poll->deleteLater();
    if (dialog == nullptr) qWarning("no %s opened", T::staticMetaObject.className());
    if (dialog != nullptr) answer(dialog);
  });
  poll->start();
}

// Answers the save dialog with a script and collects the error messages instead of showing them.
class TScriptedDialogs : public TUserDialogs {
 public:
  std::function<QString(QFileDialog&)> answerSave = [](QFileDialog&) { return QString(); };
  QStringList errors;

  QString RunSaveDialog(QFileDialog& dialog) override { return answerSave(dialog); }
  void ShowError(QWidget*, const QString& text) override { errors << text; }
};

// What the window showed while a sound started.
struct TPlayMoment {
  QString status;
  bool waitCursor = false;
};

// An audio library that plays instantly and notes the window's state at every playback.
class TRecordingAudio : public tellora::TAudioLibrary {
 public:
  std::vector<TPlayMoment> plays;
  bool failPlayback = false;

  bool Init(std::uint32_t) override { return true; }
  std::uint32_t SampleLoad(const char*) override { return ++FLoaded; }
  std::uint32_t SamplePlay(std::uint32_t sample) override {
    if (failPlayback) throw std::runtime_error("The sound device went away.");
    plays.push_back({StatusText(), QApplication::overrideCursor() != nullptr &&
                                       QApplication::overrideCursor()->shape() == Qt::WaitCursor});
    return sample;
  }
  bool IsActive(std::uint32_t) override { return false; }
  void WaitEnd(std::uint32_t) override {}
  void Free() override {}
  std::uint32_t StreamCreateFile(const char*, const tellora::TStreamFormat*) override { return 0; }
  bool GetInfo(std::uint32_t, tellora::TStreamFormat&) override { return false; }
  std::int32_t GetData(std::uint32_t, void*, std::uint32_t) override { return -1; }
  void StreamFree(std::uint32_t) override {}

 private:
  std::uint32_t FLoaded = 0;

  static QString StatusText() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* bar = window->findChild<QStatusBar*>("StatusBar1")) return bar->currentMessage();
    }
    return {};
  }
};

}  // namespace test
