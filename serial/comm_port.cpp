/*
 * Drives one serial port through the system-call layer handed to the constructor. The setters
 * collect line settings in FDcb while the port is closed, and Open lays them over what the driver
 * reports, so writing needs a successful Open first. FOpen tells the methods whether FHandle may
 * be used. Failures of those calls become an ECommError that takes its reason from errno, which is
 * why errno is carried past any clean-up made before the throw. The functions at the end turn such
 * a record into text.
 */
#include "comm_port.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include "files/ascii.h"
#include "serial_settings.h"

namespace tellora {

using namespace comm_error;

namespace {

constexpr std::uint32_t kInQueueBytes = 32768;
constexpr std::uint32_t kOutQueueBytes = 9216;
// A one-byte write may take 251 ms before it counts as failed.
constexpr comm::TCommTimeouts kPortTimeouts{15, 1, 250, 1, 250};

}  // namespace

TCommPort::TCommPort(comm::TCommApi& api) : FApi(api) {
  FDcb.BaudRate = 9600;
  FDcb.ByteSize = 8;
  FDcb.Parity = comm::NOPARITY;
  FDcb.StopBits = comm::ONESTOPBIT;
}

TCommPort::~TCommPort() {
  try {
    Close();
  } catch (const ECommError&) {
    // Nobody is left to tell; the descriptor is released by the system all the same.
  }
}

void TCommPort::Open() {
  if (FOpen) return;
  // GetCommState overwrites FDcb, so the caller's choices are set aside first and put back below.
  // Fields other than these four keep what the driver reported.
  const comm::TDcb chosen = FDcb;
  FHandle = FApi.CreateFile(FPortName);
  // There is no handle to release yet, so this throws directly; the later failures go through
  // CloseAndThrow.
  if (FHandle == comm::kInvalidHandle) throw ECommError(kOpen, FPortName);
  if (!FApi.GetCommState(FHandle, FDcb)) CloseAndThrow(kGetState);
  const comm::TDcb reported = FDcb;
  FDcb.BaudRate = chosen.BaudRate;
  FDcb.ByteSize = chosen.ByteSize;
  FDcb.Parity = chosen.Parity;
  FDcb.StopBits = chosen.StopBits;
  if (!FApi.SetCommState(FHandle, FDcb)) {
    // The trials in RefusedSetting make further system calls that can change errno. The reason of
    // the failed call is put back because CloseAndThrow picks it up from there.
    const int reason = errno;
    const std::string refused = RefusedSetting(reported, chosen);
    errno = reason;
    CloseAndThrow(kSetState, refused);
  }
  if (!FApi.SetupComm(FHandle, kInQueueBytes, kOutQueueBytes)) CloseAndThrow(kSetupQueues);
  FTimeouts = kPortTimeouts;
  if (!FApi.SetCommTimeouts(FHandle, FTimeouts)) CloseAndThrow(kSetTimeouts);
  // Set last, so an Open that fails at an earlier step leaves the object closed: the setters then
  // just store again, and Open can be retried.
  FOpen = true;
}

namespace {

// A code beyond the name table is shown as a number: 2 gives "even", 255 gives "code 255".
std::string ParityName(std::uint8_t parity) {
  return parity < std::size(kParityNames) ? AsciiLower(kParityNames[parity])
                                          : "code " + std::to_string(parity);
}

std::string StopBitsText(std::uint8_t stopBits) {
  return stopBits < std::size(kStopBitsNames) ? std::string(kStopBitsNames[stopBits])
                                              : "code " + std::to_string(stopBits);
}

}  // namespace

// Which of the four settings the device refuses: they are handed over one at a time, each with
// those before it, from the state the driver reported; the first that fails is named. Empty
// when each is taken on its own.
std::string TCommPort::RefusedSetting(const comm::TDcb& reported, const comm::TDcb& chosen) {
  // The trials need the handle, so this has to run before CloseAndThrow. If the driver reported
  // 9600, 8, None, 1 and the choice differs in stop bits code 1, the first three trials repeat
  // accepted values and the fourth gives "stop bits 1.5".
  comm::TDcb trial = reported;
  trial.BaudRate = chosen.BaudRate;
  if (!FApi.SetCommState(FHandle, trial)) return "bit rate " + std::to_string(chosen.BaudRate);
  trial.ByteSize = chosen.ByteSize;
  if (!FApi.SetCommState(FHandle, trial)) return "data bits " + std::to_string(chosen.ByteSize);
  trial.Parity = chosen.Parity;
  if (!FApi.SetCommState(FHandle, trial)) return "parity " + ParityName(chosen.Parity);
  trial.StopBits = chosen.StopBits;
  if (!FApi.SetCommState(FHandle, trial)) return "stop bits " + StopBitsText(chosen.StopBits);
  return "";
}

// The handle goes before the record is built; the failed call's reason is kept across the
// close, so that the record tells why the port could not be opened.
void TCommPort::CloseAndThrow(std::uint8_t errorCode, const std::string& setting) {
  const int reason = errno;
  FApi.CloseHandle(FHandle);
  errno = reason;
  throw ECommError(errorCode, FPortName, setting);
}

void TCommPort::Close() {
  // Closing a closed port does nothing, so the destructor may follow an explicit Close.
  if (!FOpen) return;
  if (!FApi.CloseHandle(FHandle)) throw ECommError(kClose, FPortName);
  FOpen = false;
}

void TCommPort::SetPortName(const std::string& name) {
  // FPortName also names the port in error messages, so it must keep matching the device behind
  // FHandle while the port is open.
  if (FOpen) throw ECommError(kRenameOpenPort, FPortName);
  FPortName = name;
}

// Shared by the four setters; member selects the field of FDcb to change. The whole record goes to
// the device, including the fields Open read from the driver. On refusal the old value returns to
// FDcb, so a later setter does not send the refused one again. On a closed port nothing is checked
// here, and a bad value surfaces in Open.
template <typename Member>
void TCommPort::SetLineMember(Member comm::TDcb::*member, Member value, std::uint8_t errorCode) {
  const Member previous = FDcb.*member;
  FDcb.*member = value;
  if (FOpen && !FApi.SetCommState(FHandle, FDcb)) {
    FDcb.*member = previous;
    throw ECommError(errorCode, FPortName);
  }
}

void TCommPort::SetBaudRate(std::uint32_t baudRate) {
  SetLineMember(&comm::TDcb::BaudRate, baudRate, kSetBaudRate);
}
void TCommPort::SetByteSize(std::uint8_t byteSize) {
  SetLineMember(&comm::TDcb::ByteSize, byteSize, kSetByteSize);
}
void TCommPort::SetParity(std::uint8_t parity) {
  SetLineMember(&comm::TDcb::Parity, parity, kSetParity);
}
void TCommPort::SetStopBits(std::uint8_t stopBits) {
  SetLineMember(&comm::TDcb::StopBits, stopBits, kSetStopBits);
}

void TCommPort::WriteOne(const std::uint8_t* byte) {
  std::uint32_t written = 0;  // not examined: a byte taken is a byte sent
  if (!FApi.WriteFile(FHandle, byte, 1, &written)) throw ECommError(kWrite, FPortName);
}

// data must hold count bytes; a count of 0 sends nothing but still requires an open port. When a
// write or flush throws, the bytes before it have already been handed over and the rest are not
// tried.
void TCommPort::Write(const std::uint8_t* data, std::uint32_t count) {
  if (!FOpen) throw ECommError(kPortNotOpen, FPortName);
  for (std::uint32_t i = 0; i < count; ++i) {
    WriteOne(data + i);
    Flush();
  }
}

void TCommPort::WriteByte(std::uint8_t value) {
  if (!FOpen) throw ECommError(kPortNotOpen, FPortName);
  WriteOne(&value);
}

void TCommPort::Flush() {
  if (!FOpen) throw ECommError(kPortNotOpen, FPortName);
  if (!FApi.FlushFileBuffers(FHandle)) throw ECommError(kFlush, FPortName);
}

namespace {

// Gives the words that fit between "Could not" and "serial port", so code 7 reads "Could not write
// to the closed serial port". A new error code needs a case here, or its message says just "use".
const char* StepOf(std::uint8_t errorCode) {
  switch (errorCode) {
    case kSetBaudRate: return "set the bit rate of";
    case kSetStopBits: return "set the stop bits of";
    case kSetParity: return "set the parity of";
    case kSetByteSize: return "set the data bits of";
    case kRenameOpenPort: return "rename the open";
    case kPortNotOpen: return "write to the closed";
    case kOpen: return "open";
    case kWrite: return "write to";
    case kClose: return "close";
    case kFlush: return "flush";
    case kGetState: return "read the line settings of";
    case kSetState: return "apply the line settings (bit rate, data bits, parity, stop bits) to";
    case kSetupQueues: return "set the queue sizes of";
    case kSetTimeouts: return "set the time-outs of";
    default: return "use";
  }
}

}  // namespace

ECommError::ECommError(std::uint8_t errorCode, const std::string& portName,
                       const std::string& setting)
    : ErrorCode(errorCode), LastError(comm::GetLastError()), Setting(setting) {
  // DescribeCommError reads ErrorCode, LastError and Setting from this object, so it can run only
  // once they are initialised.
  FMessage = DescribeCommError(*this, portName);
}

std::string DescribeCommError(const ECommError& error, const std::string& portName) {
  // A known refused setting replaces the general list of four: with Setting "stop bits 1.5" the
  // message begins "Could not apply the stop bits 1.5 to serial port".
  const std::string step = error.ErrorCode == kSetState && !error.Setting.empty()
                               ? "apply the " + error.Setting + " to"
                               : StepOf(error.ErrorCode);
  return "Could not " + step + " serial port \"" + portName + "\"" + DeviceNote(portName) + ": " +
         std::strerror(static_cast<int>(error.LastError));
}

std::string CommErrorDetail(const ECommError& error) {
  const int reason = static_cast<int>(error.LastError);
  // strerrorname_np returns null for a number it does not know; the parenthesised name is then
  // left out.
  const char* name = ::strerrorname_np(reason);
  return "error code " + std::to_string(error.ErrorCode) + ", system error " +
         std::to_string(reason) + (name != nullptr ? " (" + std::string(name) + ")" : "");
}

std::string DeviceNote(const std::string& portName) {
  const std::string device = comm::DevicePath(portName);
  return device == portName ? "" : " (" + device + ")";
}

}  // namespace tellora
