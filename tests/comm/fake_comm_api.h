#pragma once
// A comm layer that records every call and fails any of them on cue, for fault injection.

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "comm_api.h"

namespace tellora::test {

class TFakeCommApi final : public comm::TCommApi {
 public:
  // Calls in order: "CreateFile COM1", "GetCommState", "SetCommState 9600 8 0 0",
  // "SetupComm 32768 9216", "SetCommTimeouts 15 1 250 1 250", "WriteFile 1b", "Flush", "Close".
  std::vector<std::string> Calls;
  // What GetCommState reports for the parts of the line the program does not choose.
  unsigned char DriverMarker = 0x5A;
  int OpenHandles = 0;
  // Set to a value to have a successful CloseHandle overwrite errno, as some systems do.
  int ErrnoAfterClose = 0;

  // The (skip + 1)-th call named function ("CreateFile", "WriteFile", ...) fails with errno.
  void Fail(const std::string& function, int error, int skip = 0) {
    FFailures[function] = {error, skip};
  }

  comm::THandle CreateFile(const std::string& portName) override {
    if (Failing("CreateFile", "CreateFile " + portName)) return comm::kInvalidHandle;
    ++OpenHandles;
    return 7;
  }
  bool GetCommState(comm::THandle, comm::TDcb& dcb) override {
    if (Failing("GetCommState", "GetCommState")) return false;
    dcb.BaudRate = 1200;
    dcb.ByteSize = 7;
    dcb.Parity = comm::EVENPARITY;
    dcb.StopBits = comm::TWOSTOPBITS;
    dcb.DriverState[0] = DriverMarker;
    return true;
  }
  bool SetCommState(comm::THandle, const comm::TDcb& dcb) override {
    LastSetState = dcb;
    if (Refuses && Refuses(dcb)) {
      Calls.push_back("SetCommState refused");
      errno = EINVAL;
      return false;
    }
    return !Failing("SetCommState", "SetCommState " + std::to_string(dcb.BaudRate) + " " +
                                        std::to_string(dcb.ByteSize) + " " +
                                        std::to_string(dcb.Parity) + " " +
                                        std::to_string(dcb.StopBits));
  }
  bool SetupComm(comm::THandle, std::uint32_t inBytes, std::uint32_t outBytes) override {
    return !Failing("SetupComm",
                    "SetupComm " + std::to_string(inBytes) + " " + std::to_string(outBytes));
  }
  bool SetCommTimeouts(comm::THandle, const comm::TCommTimeouts& t) override {
    return !Failing("SetCommTimeouts", "SetCommTimeouts " + std::to_string(t.ReadIntervalTimeout) +
                                           " " + std::to_string(t.ReadTotalTimeoutMultiplier) +
                                           " " + std::to_string(t.ReadTotalTimeoutConstant) + " " +
                                           std::to_string(t.WriteTotalTimeoutMultiplier) + " " +
                                           std::to_string(t.WriteTotalTimeoutConstant));
  }
  bool WriteFile(comm::THandle, const void* data, std::uint32_t count,
                 std::uint32_t* written) override {
    std::string call = "WriteFile";
    char hex[4];
    for (std::uint32_t i = 0; i < count; ++i) {
      std::snprintf(hex, sizeof hex, " %02x", static_cast<const unsigned char*>(data)[i]);
      call += hex;
    }
    if (Failing("WriteFile", call)) return false;
    *written = count;
    return true;
  }
  bool FlushFileBuffers(comm::THandle) override { return !Failing("FlushFileBuffers", "Flush"); }
  bool CloseHandle(comm::THandle) override {
    if (Failing("CloseHandle", "Close")) return false;
    --OpenHandles;
    if (ErrnoAfterClose != 0) errno = ErrnoAfterClose;
    return true;
  }

  comm::TDcb LastSetState;
  // A device that takes only some line settings: SetCommState refuses those for which it is true.
  std::function<bool(const comm::TDcb&)> Refuses;

 private:
  struct TFailure {
    int error;
    int skip;
  };
  std::map<std::string, TFailure> FFailures;

  bool Failing(const std::string& function, const std::string& call) {
    Calls.push_back(call);
    auto it = FFailures.find(function);
    if (it == FFailures.end()) return false;
    if (it->second.skip-- > 0) return false;
    errno = it->second.error;
    FFailures.erase(it);
    return true;
  }
};

}  // namespace tellora::test
