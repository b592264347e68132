#pragma once
// The serial communications functions the port driver is written against. The system layer
// (SystemCommApi) works over POSIX termios; tests put a fake in its place to make any call fail.
//
// Each call reports failure by returning false (or kInvalidHandle) and leaves the reason in
// errno, the thread's last-error value, which GetLastError reads.

#include <cstdint>
#include <string>

namespace tellora::comm {

using THandle = int;
inline constexpr THandle kInvalidHandle = -1;

// Parity codes of the line settings.
inline constexpr std::uint8_t NOPARITY = 0;
inline constexpr std::uint8_t ODDPARITY = 1;
inline constexpr std::uint8_t EVENPARITY = 2;
inline constexpr std::uint8_t MARKPARITY = 3;
inline constexpr std::uint8_t SPACEPARITY = 4;
// Stop-bits codes of the line settings.
inline constexpr std::uint8_t ONESTOPBIT = 0;
inline constexpr std::uint8_t ONE5STOPBITS = 1;
inline constexpr std::uint8_t TWOSTOPBITS = 2;

// Size of the driver's own line state carried in a TDcb (a struct termios2 on Linux).
inline constexpr std::size_t kDriverStateBytes = 64;

// The device-control block: the four line settings the program chooses, and the rest of the
// driver's state, which is handed back to the driver unchanged.
struct TDcb {
  std::uint32_t BaudRate = 0;
  std::uint8_t ByteSize = 0;
  std::uint8_t Parity = NOPARITY;
  std::uint8_t StopBits = ONESTOPBIT;
  alignas(8) unsigned char DriverState[kDriverStateBytes] = {};
};

// Time-outs in milliseconds. A write of n bytes may take at most
// WriteTotalTimeoutMultiplier * n + WriteTotalTimeoutConstant; both 0 means no bound.
struct TCommTimeouts {
  std::uint32_t ReadIntervalTimeout = 0;
  std::uint32_t ReadTotalTimeoutMultiplier = 0;
  std::uint32_t ReadTotalTimeoutConstant = 0;
  std::uint32_t WriteTotalTimeoutMultiplier = 0;
  std::uint32_t WriteTotalTimeoutConstant = 0;
};

class TCommApi {
 public:
  virtual ~TCommApi() = default;

  // Opens a serial device for exclusive use: a second opener fails with EBUSY.
  // "COMn:" and "COMn" name the n-th serial port; a name beginning with "/" is a device path.
  virtual THandle CreateFile(const std::string& portName) = 0;
  virtual bool GetCommState(THandle handle, TDcb& dcb) = 0;
  // Fails with EINVAL when the device cannot take the settings; the line then stays as it was.
  virtual bool SetCommState(THandle handle, const TDcb& dcb) = 0;
  virtual bool SetupComm(THandle handle, std::uint32_t inQueueBytes,
                         std::uint32_t outQueueBytes) = 0;
  virtual bool SetCommTimeouts(THandle handle, const TCommTimeouts& timeouts) = 0;
  // Fails with ETIMEDOUT when the write time-out runs out before every byte is taken.
  virtual bool WriteFile(THandle handle, const void* data, std::uint32_t count,
                         std::uint32_t* written) = 0;
  // Waits until the transmitter has sent everything written so far.
  virtual bool FlushFileBuffers(THandle handle) = 0;
  virtual bool CloseHandle(THandle handle) = 0;
};

// The termios layer of this machine.
TCommApi& SystemCommApi();

// The calling thread's last-error value: errno.
std::uint32_t GetLastError();

// The device path a port name stands for: "COM3:" and "COM3" give /dev/ttyS2; any other name is
// a path as it stands, "/dev/ttyUSB0" or "board-port" in the current folder; "" gives "".
std::string DevicePath(const std::string& portName);

}  // namespace tellora::comm
