#pragma once
// What the windows run in the background, so that they stay live and can stop it.

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "comm_port.h"
#include "hardware_output.h"
#include "serial_settings.h"
#include "tellora/codes.hpp"

// How often a window looks whether its sound or sending has ended, in milliseconds.
constexpr int kEndWatchMs = 20;

// Codes going down the serial line on a thread of their own: the window stays live during the
// write delays and a stop cuts them short. Destroying it stops and waits.
class THardwareSend {
 public:
  THardwareSend(std::unique_ptr<tellora::TCommPort> port, std::vector<tellora::Code> codes,
                const tellora::TSerialSettings& settings)
      : FWorker([this, port = std::move(port), codes = std::move(codes),
                 settings](std::stop_token stop) {
          try {
            tellora::SendToHardware(
                *port, codes, settings,
                [stop](std::int32_t ms) { tellora::SleepUnlessStopped(ms, stop); }, stop);
          } catch (...) {
            FFailure = std::current_exception();
          }
          FDone = true;
        }) {}
  THardwareSend(const THardwareSend&) = delete;
  THardwareSend& operator=(const THardwareSend&) = delete;

  bool Done() const { return FDone; }
  void Stop() { FWorker.request_stop(); }
  // Waits for the end and throws what ended the sending early.
  void Finish() {
    FWorker.join();
    if (FFailure) std::rethrow_exception(FFailure);
  }

 private:
  std::atomic<bool> FDone{false};
  std::exception_ptr FFailure;
  std::jthread FWorker;  // last, so that it starts when the rest is there and is joined first
};
