#pragma once
// A simulated speech board on the master side of a pseudo-terminal pair: it records every
// byte it receives with the time it arrived. The port under test opens the slave side.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tellora::test {

struct TReceivedByte {
  std::uint8_t value;
  std::chrono::steady_clock::time_point at;
};

class TPtySpeechDevice {
 public:
  TPtySpeechDevice();
  ~TPtySpeechDevice();
  TPtySpeechDevice(const TPtySpeechDevice&) = delete;
  TPtySpeechDevice& operator=(const TPtySpeechDevice&) = delete;

  // The slave side, to be opened as the serial port.
  const std::string& PortPath() const { return FPortPath; }
  int MasterFd() const { return FMaster; }

  // Takes what has arrived, then closes the master side, as a board unplugged; returns when
  // it is closed.
  void HangUp();

  // Waits until no byte has arrived for quietMs since this call or the last byte, then gives
  // all bytes received so far.
  std::vector<TReceivedByte> Received(int quietMs = 150);

 private:
  int FMaster = -1;
  std::string FPortPath;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FHangUp{false};
  std::atomic<bool> FHungUp{false};
  std::mutex FLock;
  std::vector<TReceivedByte> FBytes;
  std::chrono::steady_clock::time_point FLastArrival;
  std::thread FListener;

  void Listen();
  // Reads what is there within waitMs; false when nothing was.
  bool Take(int waitMs);
};

// Values of the received bytes, for comparing with an expected list.
std::vector<std::uint8_t> Values(const std::vector<TReceivedByte>& bytes);

// Number of open file descriptors of this process.
int OpenDescriptorCount();

}  // namespace tellora::test
