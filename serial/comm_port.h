#pragma once
// One serial port: its name and line settings while closed, the device while open.
// The port is only ever written. Every failure is thrown as an ECommError.

#include <cstdint>
#include <exception>
#include <string>

#include "comm_api.h"

namespace tellora {

// The record every port failure throws: which operation failed, and the system's reason.
class ECommError : public std::exception {
 public:
  // Reads the system's reason first, before anything else can change it. setting names the line
  // setting that the device refused, when that is known ("stop bits 1.5").
  explicit ECommError(std::uint8_t errorCode, const std::string& portName = "",
                      const std::string& setting = "");

  std::uint8_t ErrorCode;
  std::uint32_t LastError;  // errno when the record was built
  std::string Setting;

  // The failed step in plain words, with the port's name and the system's reason.
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

class TCommPort {
 public:
  // api is the layer of system calls; tests hand in a fake.
  explicit TCommPort(comm::TCommApi& api = comm::SystemCommApi());
  // Closes an open port; a failure to close is dropped, since a destructor cannot report it.
  ~TCommPort();
  TCommPort(const TCommPort&) = delete;
  TCommPort& operator=(const TCommPort&) = delete;

  void Open();
  void Close();

  void SetPortName(const std::string& name);
  // On an open port each setter reaches the device at once; on a closed one the value waits
  // for Open. A value the device refuses is thrown and the previous one kept.
  void SetBaudRate(std::uint32_t baudRate);
  void SetByteSize(std::uint8_t byteSize);
  void SetParity(std::uint8_t parity);
  void SetStopBits(std::uint8_t stopBits);

  // Writes byte by byte, each flushed before the next.
  void Write(const std::uint8_t* data, std::uint32_t count);
  // Writes one byte without flushing.
  void WriteByte(std::uint8_t value);
  void Flush();

 private:
  bool FOpen = false;
  comm::TCommTimeouts FTimeouts;
  std::string FPortName = "COM1";
  comm::TDcb FDcb;
  comm::THandle FHandle = comm::kInvalidHandle;
  comm::TCommApi& FApi;

  template <typename Member>
  void SetLineMember(Member comm::TDcb::*member, Member value, std::uint8_t errorCode);
  void WriteOne(const std::uint8_t* byte);
  std::string RefusedSetting(const comm::TDcb& reported, const comm::TDcb& chosen);
  [[noreturn]] void CloseAndThrow(std::uint8_t errorCode, const std::string& setting = "");
};

// Error codes of ECommError.
namespace comm_error {
inline constexpr std::uint8_t kSetBaudRate = 1;
inline constexpr std::uint8_t kSetStopBits = 3;
inline constexpr std::uint8_t kSetParity = 4;
inline constexpr std::uint8_t kSetByteSize = 5;
inline constexpr std::uint8_t kRenameOpenPort = 6;
inline constexpr std::uint8_t kPortNotOpen = 7;
inline constexpr std::uint8_t kOpen = 8;
inline constexpr std::uint8_t kWrite = 9;
inline constexpr std::uint8_t kClose = 11;
inline constexpr std::uint8_t kFlush = 13;
inline constexpr std::uint8_t kGetState = 14;
inline constexpr std::uint8_t kSetState = 15;
inline constexpr std::uint8_t kSetupQueues = 16;
inline constexpr std::uint8_t kSetTimeouts = 17;
}  // namespace comm_error

// The failed step in plain words, with the port's name, its device and the system's reason, for
// the user: Could not open serial port "COM1:" (/dev/ttyS0): No such file or directory.
std::string DescribeCommError(const ECommError& error, const std::string& portName);
// The internal codes behind the message, for a report: error code 8, system error 2 (ENOENT).
std::string CommErrorDetail(const ECommError& error);
// " (/dev/ttyS0)" after "COM1:", the device a port name stands for; empty when the name is the
// device's path itself or names no device.
std::string DeviceNote(const std::string& portName);

}  // namespace tellora
