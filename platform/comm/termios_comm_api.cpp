// The serial communications functions over Linux termios.
//
// The line is driven through struct termios2 (TCGETS2/TCSETS2) so that any bit rate a device
// can take is possible, including rates without a B constant such as 56000. <termios.h> defines
// a different struct termios, so it is not included here.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include "comm_api.h"
#include "files/ascii.h"
#include "files/eintr.h"
#include "files/file_descriptor.h"
#include "termios_framing.h"

namespace tellora::comm {

namespace {

static_assert(sizeof(termios2) <= kDriverStateBytes);

struct TBaudConstant {
  std::uint32_t rateHz;
  unsigned int constant;
};

// clang-format off
constexpr TBaudConstant kBaudConstants[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};
// clang-format on

termios2& DriverState(TDcb& dcb) { return *reinterpret_cast<termios2*>(dcb.DriverState); }
const termios2& DriverState(const TDcb& dcb) {
  return *reinterpret_cast<const termios2*>(dcb.DriverState);
}

std::uint32_t RateOf(const termios2& tio) {
  const unsigned int constant = tio.c_cflag & CBAUD;
  if (constant == BOTHER) return tio.c_ospeed;
  for (const auto& entry : kBaudConstants)
    if (entry.constant == constant) return entry.rateHz;
  return 0;
}

void SetRate(termios2& tio, std::uint32_t rateHz) {
  unsigned int constant = BOTHER;
  for (const auto& entry : kBaudConstants)
    if (entry.rateHz == rateHz) constant = entry.constant;
  tio.c_cflag = (tio.c_cflag & ~(CBAUD | (CBAUD << IBSHIFT))) | constant;
  tio.c_ospeed = tio.c_ispeed = rateHz;  // input speed follows the output speed
}

// A UART reaches a rate only through a divisor of its clock; 2 % off still frames correctly.
// In 64 bits: fifty times a 32-bit difference does not fit in 32.
bool RateClose(std::uint32_t wantedHz, std::uint32_t gotHz) {
  const std::uint64_t difference = wantedHz > gotHz ? wantedHz - gotHz : gotHz - wantedHz;
  return difference * 50 <= wantedHz;
}

constexpr unsigned int kFramingBits = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;

// Fills the framing bits of c_cflag and the rate; false when no device takes the settings.
bool EncodeLine(const TDcb& dcb, termios2& tio) {
  unsigned int bits = 0;
  if (dcb.BaudRate == 0 || !EncodeFraming(dcb.ByteSize, dcb.Parity, dcb.StopBits, bits))
    return false;
  tio.c_cflag = (tio.c_cflag & ~kFramingBits) | bits;
  SetRate(tio, dcb.BaudRate);
  return true;
}

void DecodeLine(const termios2& tio, TDcb& dcb) {
  dcb.BaudRate = RateOf(tio);
  DecodeFraming(tio.c_cflag, dcb);
}

// The bytes go out as they are, as on any serial port: no output processing, no echo, no
// signals; the carrier line is ignored so that a board without DCD can be written.
void MakeRaw(termios2& tio) {
  tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  tio.c_oflag &= ~OPOST;
  tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
}

int RetryIoctl(int fd, unsigned long request, void* argument) {
  return RetryOnInterrupt([&] { return ioctl(fd, request, argument); });
}

bool Fail(int error) {
  errno = error;
  return false;
}

class TTermiosCommApi final : public TCommApi {
 public:
  // A descriptor that fails to become a port is closed on the way out, errno kept.
  THandle CreateFile(const std::string& portName) override {
    const std::string path = DevicePath(portName);
    if (path.empty()) {
      Fail(ENOENT);
      return kInvalidHandle;
    }
    TFileDescriptor fd;
    try {
      // O_NONBLOCK keeps open from waiting for a carrier, and lets writes wait with a time-out.
      fd = TFileDescriptor::Open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } catch (const std::system_error& error) {
      Fail(error.code().value());
      return kInvalidHandle;
    }
    termios2 tio{};
    if (!Claim(fd.Get()) || RetryIoctl(fd.Get(), TCGETS2, &tio) == -1) return kInvalidHandle;
    MakeRaw(tio);
    if (RetryIoctl(fd.Get(), TCSETS2, &tio) == -1) return kInvalidHandle;
    const THandle handle = fd.Get();
    FPorts.emplace(handle, TOpenPort{std::move(fd), TCommTimeouts{}});
    return handle;
  }

  bool GetCommState(THandle handle, TDcb& dcb) override {
    termios2 tio{};
    if (!IsOurs(handle) || RetryIoctl(handle, TCGETS2, &tio) == -1) return false;
    DriverState(dcb) = tio;
    DecodeLine(tio, dcb);
    return true;
  }

  bool SetCommState(THandle handle, const TDcb& dcb) override {
    termios2 before{};
    if (!IsOurs(handle) || RetryIoctl(handle, TCGETS2, &before) == -1) return false;
    termios2 wanted = DriverState(dcb);
    if (!EncodeLine(dcb, wanted)) return Fail(EINVAL);
    if (RetryIoctl(handle, TCSETS2, &wanted) == -1) return false;
    // A driver takes what it can and drops the rest without a word; read back to find out.
    termios2 got{};
    if (RetryIoctl(handle, TCGETS2, &got) == -1) return false;
    if ((got.c_cflag & kFramingBits) != (wanted.c_cflag & kFramingBits) ||
        !RateClose(dcb.BaudRate, RateOf(got))) {
      RetryIoctl(handle, TCSETS2, &before);
      return Fail(EINVAL);
    }
    return true;
  }

  // The kernel sizes its tty buffers itself; there is nothing to set.
  bool SetupComm(THandle handle, std::uint32_t, std::uint32_t) override { return IsOurs(handle); }

  bool SetCommTimeouts(THandle handle, const TCommTimeouts& timeouts) override {
    if (!IsOurs(handle)) return false;
    FPorts.at(handle).timeouts = timeouts;
    return true;
  }

  bool WriteFile(THandle handle, const void* data, std::uint32_t count,
                 std::uint32_t* written) override {
    *written = 0;
    if (!IsOurs(handle)) return false;
    const TCommTimeouts& timeouts = FPorts.at(handle).timeouts;
    const std::uint64_t limitMs = std::uint64_t{timeouts.WriteTotalTimeoutMultiplier} * count +
                                  timeouts.WriteTotalTimeoutConstant;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (*written < count) {
      const ssize_t n =
          RetryOnInterrupt([&] { return write(handle, bytes + *written, count - *written); });
      if (n > 0) {
        *written += static_cast<std::uint32_t>(n);
        continue;
      }
      if (n == -1 && errno != EAGAIN) return false;
      if (!WaitWritable(handle, limitMs == 0, deadline)) return false;
    }
    return true;
  }

  bool FlushFileBuffers(THandle handle) override {
    if (!IsOurs(handle)) return false;
    // TCSBRK with a non-zero argument is tcdrain: wait for the transmitter, send no break.
    return RetryOnInterrupt([&] { return ioctl(handle, TCSBRK, 1); }) == 0;
  }

  bool CloseHandle(THandle handle) override {
    if (!IsOurs(handle)) return false;
    TFileDescriptor fd = std::move(FPorts.extract(handle).mapped().fd);
    // The exclusive mark belongs to the tty, not to this descriptor; a tty that outlives the
    // close (a pseudo-terminal whose master stays) would refuse the next user without this.
    RetryIoctl(handle, TIOCNXCL, nullptr);
    try {
      fd.Close();
    } catch (const std::system_error& error) {
      return Fail(error.code().value());
    }
    return true;
  }

 private:
  struct TOpenPort {
    TFileDescriptor fd;
    TCommTimeouts timeouts;
  };
  std::map<THandle, TOpenPort> FPorts;  // every port this layer opened, by its handle

  bool IsOurs(THandle handle) const { return FPorts.count(handle) != 0 || Fail(EBADF); }

  // TIOCEXCL refuses further opens of the tty, except to root; the lock refuses every
  // process that asks for it, root included.
  static bool Claim(int fd) {
    if (RetryIoctl(fd, TIOCEXCL, nullptr) == -1) return false;
    const int result = RetryOnInterrupt([&] { return flock(fd, LOCK_EX | LOCK_NB); });
    if (result == -1 && errno == EWOULDBLOCK) return Fail(EBUSY);
    return result == 0;
  }

  static bool WaitWritable(int fd, bool unbounded, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      int waitMs = -1;
      if (!unbounded) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Fail(ETIMEDOUT);
        waitMs = static_cast<int>(left.count());
      }
      pollfd entry{fd, POLLOUT, 0};
      const int ready = poll(&entry, 1, waitMs);
      if (ready > 0) return true;  // writable, or an error that the next write will report
      // A signal or a spurious wake-up: wait again for the time that is left, not the whole.
      if (ready == -1 && errno != EINTR) return false;
    }
  }
};

}  // namespace

// 1.5 stop bits exist only with 5 data bits, 2 stop bits only with 6 to 8 (CSTOPB means both).
bool EncodeFraming(std::uint8_t byteSize, std::uint8_t parity, std::uint8_t stopBits,
                   unsigned int& cflagBits) {
  static constexpr unsigned int kSizeBits[] = {CS5, CS6, CS7, CS8};
  if (byteSize < 5 || byteSize > 8) return false;
  unsigned int bits = kSizeBits[byteSize - 5];
  switch (parity) {
    case NOPARITY: break;
    case ODDPARITY: bits |= PARENB | PARODD; break;
    case EVENPARITY: bits |= PARENB; break;
    case MARKPARITY: bits |= PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: bits |= PARENB | CMSPAR; break;
    default: return false;
  }
  switch (stopBits) {
    case ONESTOPBIT: break;
    case ONE5STOPBITS:
      if (byteSize != 5) return false;
      bits |= CSTOPB;
      break;
    case TWOSTOPBITS:
      if (byteSize == 5) return false;
      bits |= CSTOPB;
      break;
    default: return false;
  }
  cflagBits = bits;
  return true;
}

void DecodeFraming(unsigned int cflag, TDcb& dcb) {
  switch (cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
  }
  if (!(cflag & PARENB))
    dcb.Parity = NOPARITY;
  else if (cflag & CMSPAR)
    dcb.Parity = (cflag & PARODD) ? MARKPARITY : SPACEPARITY;
  else
    dcb.Parity = (cflag & PARODD) ? ODDPARITY : EVENPARITY;
  if (!(cflag & CSTOPB))
    dcb.StopBits = ONESTOPBIT;
  else
    dcb.StopBits = dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
}

TCommApi& SystemCommApi() {
  static TTermiosCommApi api;
  return api;
}

std::uint32_t GetLastError() { return static_cast<std::uint32_t>(errno); }

std::string DevicePath(const std::string& portName) {
  std::string name = portName;
  if (name.ends_with(':')) name.pop_back();
  if (name.size() < 4 || !EqualIgnoringCase(std::string_view(name).substr(0, 3), "COM"))
    return portName;
  const std::string digits = name.substr(3);
  if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0' ||
      digits.size() > 3)
    return portName;
  return "/dev/ttyS" + std::to_string(std::stoi(digits) - 1);
}

}  // namespace tellora::comm
