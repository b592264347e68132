/*
 * Plays the device end of a serial line on a pseudo-terminal master. A listener thread started by
 * the constructor polls the master and appends what it reads, with its arrival time, to a list
 * guarded by a lock. Received copies that list once the line has been quiet long enough. The
 * thread also closes the master when a hang-up is requested; otherwise the destructor closes it
 * after the thread has ended.
 */
#include "pty_speech_device.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace tellora::test {

TPtySpeechDevice::TPtySpeechDevice() {
  FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (FMaster == -1 || grantpt(FMaster) != 0 || unlockpt(FMaster) != 0)
    throw std::runtime_error("no pseudo-terminal");
  FPortPath = ptsname(FMaster);
  FLastArrival = std::chrono::steady_clock::now();
  FListener = std::thread(&TPtySpeechDevice::Listen, this);
}

TPtySpeechDevice::~TPtySpeechDevice() {
  FStop = true;
  // The listener uses FMaster without a lock, so it must have ended before the descriptor is
  // closed.
  FListener.join();
  if (FMaster != -1) close(FMaster);
}

void TPtySpeechDevice::Listen() {
  while (!FStop) {
    if (FHangUp) {
      while (Take(0)) {
      }
      close(FMaster);
      FMaster = -1;
      // Set last, because HangUp returns on this flag and its caller may then count on the master
      // being closed.
      FHungUp = true;
      return;
    }
    Take(10);
  }
}

bool TPtySpeechDevice::Take(int waitMs) {
  pollfd entry{FMaster, POLLIN, 0};
  if (poll(&entry, 1, waitMs) <= 0) return false;
  unsigned char buffer[256];
  const ssize_t n = read(FMaster, buffer, sizeof buffer);
  if (n <= 0) {
    // EIO while no slave side is open; the port under test opens it soon.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return false;
  }
  // One time serves the whole read, so bytes taken together carry equal times.
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(FLock);
  for (ssize_t i = 0; i < n; ++i) FBytes.push_back({buffer[i], now});
  FLastArrival = now;
  return true;
}

void TPtySpeechDevice::HangUp() {
  FHangUp = true;
  while (!FHungUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<TReceivedByte> TPtySpeechDevice::Received(int quietMs) {
  const auto quiet = std::chrono::milliseconds(quietMs);
  const auto asked = std::chrono::steady_clock::now();
  for (;;) {
    {
      std::lock_guard lock(FLock);
      // Counting from the later of the two times gives bytes still on their way a chance: with
      // quietMs 150, a call made long after the last byte still waits 150 ms.
      if (std::chrono::steady_clock::now() - std::max(FLastArrival, asked) >= quiet) return FBytes;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::vector<std::uint8_t> Values(const std::vector<TReceivedByte>& bytes) {
  std::vector<std::uint8_t> values;
  for (const auto& byte : bytes) values.push_back(byte.value);
  return values;
}

// The count includes the descriptor the directory iteration itself holds open, so compare two
// counts and don't read one as exact.
int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

}  // namespace tellora::test
