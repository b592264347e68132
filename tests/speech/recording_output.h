#pragma once
// A sound output that keeps what it is given, for the tests of playing.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "tellora/player.hpp"

namespace tellora::testing {

class TRecordingOutput final : public AudioOutput {
 public:
  // Called in each Write before the samples are kept; a test makes it throw or wait.
  std::function<void()> beforeWrite;
  // Thrown by Open when set.
  std::string openError;

  void Open(const PcmFormat& format) override {
    if (!openError.empty()) throw AudioOutputError(openError);
    std::lock_guard lock(FLock);
    FOpened.push_back(format);
    FStopped = false;
  }
  void Write(std::span<const std::int16_t> samples) override {
    if (beforeWrite) beforeWrite();
    std::lock_guard lock(FLock);
    if (FStopped) return;
    FWritten.insert(FWritten.end(), samples.begin(), samples.end());
    ++FWrites;
  }
  void Drain() override {
    std::lock_guard lock(FLock);
    ++FDrains;
  }
  void Stop() override {
    std::lock_guard lock(FLock);
    FStopped = true;
    FStop.notify_all();
  }
  // Blocks until Stop: what a device with a full queue does.
  void WaitForStop() {
    std::unique_lock lock(FLock);
    FStop.wait(lock, [this] { return FStopped; });
  }

  std::vector<PcmFormat> Opened() {
    std::lock_guard lock(FLock);
    return FOpened;
  }
  std::vector<std::int16_t> Written() {
    std::lock_guard lock(FLock);
    return FWritten;
  }
  int Writes() {
    std::lock_guard lock(FLock);
    return FWrites;
  }
  int Drains() {
    std::lock_guard lock(FLock);
    return FDrains;
  }

 private:
  std::mutex FLock;
  std::condition_variable FStop;
  std::vector<PcmFormat> FOpened;
  std::vector<std::int16_t> FWritten;
  int FWrites = 0;
  int FDrains = 0;
  bool FStopped = false;
};

}  // namespace tellora::testing
