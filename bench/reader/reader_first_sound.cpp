// reader_first_sound FILE SECONDS: opens the Reader on FILE, presses Speak and prints when
// (CLOCK_MONOTONIC, in seconds), lets it speak for SECONDS and prints the resident memory just
// before Speak and at most while it spoke (KiB). Run with QT_QPA_PLATFORM=offscreen and SDL's disk
// driver, as bench/reader/reader.py does.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "MainForm.h"
#include "Reader.h"
#include "sdl_output.h"
#include "tellora/voice.hpp"

namespace {

long ResidentKiB() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fputs("usage: reader_first_sound FILE SECONDS\n", stderr);
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  const int seconds = std::atoi(argv[2]);
  const std::string folder = tellora::FindPhonemeFolder();
  auto voice =
      folder.empty()
          ? nullptr
          : std::make_shared<const tellora::SampleVoice>(tellora::SampleVoice::Load(folder));
  auto output = std::make_unique<tellora::TSdlOutput>();
  output->Open(voice ? voice->Format() : tellora::PcmFormat{});
  TForm1 window(voice, std::move(output), std::make_unique<TDesktopDialogs>());
  Form1 = &window;
  window.show();
  window.ReadFile(file);
  TReaderForm* reader = window.Reader();
  long before = 0, peak = 0;
  double pressed = 0;  // printed at once, so that the sound can be timed while it plays
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { peak = std::max(peak, ResidentKiB()); });
  QTimer::singleShot(500, [&] {
    before = ResidentKiB();
    pressed = Now();
    reader->SpeakButton->click();
    std::printf("speak %.6f\n", pressed);
    std::fflush(stdout);
    watch.start(10);
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::quit(); });
  });
  QApplication::exec();
  std::printf("rss_before %ld\nrss_peak %ld\n", before, std::max(peak, before));
  Form1 = nullptr;
  return 0;
}
