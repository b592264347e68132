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
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "UserDialogs.h"
#include "tellora/player.hpp"
#include "tellora/voice.hpp"
#include "wav_fixtures.h"

namespace test {

inline QByteArray ContentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every name in a folder, hidden ones included, sorted.
inline QStringList EntriesOf(const QString& folder) {
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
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

// Answers the file dialogs with a script and collects the error messages instead of showing them.
class TScriptedDialogs : public TUserDialogs {
 public:
  std::function<QString(QFileDialog&)> answerFile = [](QFileDialog&) { return QString(); };
  QStringList errors;
  QStringList details;  // of each error, in the same order

  QString RunFileDialog(QFileDialog& dialog) override { return answerFile(dialog); }
  void ShowError(QWidget*, const QString& text, const QString& detail = QString()) override {
    errors << text;
    details << detail;
  }
};

// What the window showed while a sound started.
struct TPlayMoment {
  QString status;         // on the status line
  QString paintedStatus;  // on the status line as last painted
  bool busyCursor = false;
  bool menuOpen = false;
};

// A sound output that keeps count of the samples, notes the window's state whenever a sound
// starts (the player opens the output on the window's thread), and plays either instantly or
// through a real output (the sound device, or SDL's dummy driver at the pace of real sound).
class TRecordingOutput : public tellora::AudioOutput {
 public:
  explicit TRecordingOutput(std::unique_ptr<tellora::AudioOutput> heardThrough = nullptr)
      : FDevice(std::move(heardThrough)) {}

  std::vector<TPlayMoment> plays;
  bool failOpen = false;      // as a machine without a sound device
  bool failPlayback = false;  // as a device that goes away
  QString paintedStatus;      // kept up to date by a test that watches the status line's painting

  void Open(const tellora::PcmFormat& format) override {
    const QCursor* cursor = QApplication::overrideCursor();
    plays.push_back({StatusText(), paintedStatus,
                     cursor != nullptr && cursor->shape() == Qt::BusyCursor,
                     QApplication::activePopupWidget() != nullptr});
    if (failOpen) throw tellora::AudioOutputError("ALSA: Couldn't open audio device");
    if (FDevice) FDevice->Open(format);
  }
  void Write(std::span<const std::int16_t> samples) override {
    if (failPlayback) throw tellora::AudioOutputError("The sound device went away.");
    if (FDevice) FDevice->Write(samples);
    std::lock_guard lock(FLock);
    FFrames += samples.size();
  }
  void Drain() override {
    if (FDevice) FDevice->Drain();
  }
  void Stop() override {
    if (FDevice) FDevice->Stop();
    std::lock_guard lock(FLock);
    ++FStops;
  }

  std::size_t Frames() {
    std::lock_guard lock(FLock);
    return FFrames;
  }
  int Stops() {
    std::lock_guard lock(FLock);
    return FStops;
  }

 private:
  std::unique_ptr<tellora::AudioOutput> FDevice;
  std::mutex FLock;
  std::size_t FFrames = 0;
  int FStops = 0;

  static QString StatusText() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* bar = window->findChild<QStatusBar*>("StatusBar1")) return bar->currentMessage();
    }
    return {};
  }
};

// A voice of test samples of kTestSampleFrames each, in a folder of its own.
inline constexpr std::size_t kTestSampleFrames = 40;
inline std::shared_ptr<const tellora::SampleVoice> TestVoice() {
  static tellora::testing::TTempFolder folder;
  static const auto voice = [] {
    tellora::testing::WriteVoice(folder.Path(), {22050, 1, 16}, kTestSampleFrames);
    return std::make_shared<const tellora::SampleVoice>(tellora::SampleVoice::Load(folder.Path()));
  }();
  return voice;
}

// A voice of half-second samples: a few words last seconds, long enough to be stopped.
inline std::shared_ptr<const tellora::SampleVoice> SlowTestVoice() {
  static tellora::testing::TTempFolder folder;
  static const auto voice = [] {
    tellora::testing::WriteVoice(folder.Path(), {22050, 1, 16}, 11025);
    return std::make_shared<const tellora::SampleVoice>(tellora::SampleVoice::Load(folder.Path()));
  }();
  return voice;
}

}  // namespace test
