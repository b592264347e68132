// The termios layer on real pseudo-terminals.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "comm_api.h"
#include "pty_speech_device.h"
#include "termios_framing.h"

namespace tellora::comm {
namespace {

TEST(DevicePathTest, NamesTheSerialPortOrTakesAPath) {
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"COM1:", "/dev/ttyS0"},
      {"com10:", "/dev/ttyS9"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"/dev/serial/by-id/usb-x", "/dev/serial/by-id/usb-x"},
      // Any other name is a path, relative to the current folder.
      {"board-port", "board-port"},
      {"ports/board", "ports/board"},
      {"COM0:", "COM0:"},
      {"COMx", "COMx"},
      {"COM1::", "COM1::"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DevicePath(c.name), c.path) << c.name;
}

TEST(TermiosCommApiTest, UnknownNamesAndMissingDevicesFailWithENOENT) {
  for (const char* name : {"LPT1:", "/dev/tellora-no-such-port"}) {
    // Cleared first so that an ENOENT left over from an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(SystemCommApi().CreateFile(name), kInvalidHandle) << name;
    EXPECT_EQ(GetLastError(), std::uint32_t{ENOENT}) << name;
  }
}

TEST(TermiosCommApiTest, CallsOnAHandleItDidNotOpenFailWithEBADF) {
  TDcb dcb;
  errno = 0;
  EXPECT_FALSE(SystemCommApi().GetCommState(0, dcb));  // standard input is no port of ours
  EXPECT_EQ(errno, EBADF);
  EXPECT_FALSE(SystemCommApi().CloseHandle(12345));
  EXPECT_EQ(errno, EBADF);
}

// Gives each test a fresh simulated device with its slave side already opened through the system
// layer. TearDown runs before the members are destroyed, so the port is closed while the master
// still exists.
class OpenPtyTest : public ::testing::Test {
 protected:
  test::TPtySpeechDevice device;
  TCommApi& api = SystemCommApi();
  THandle handle = kInvalidHandle;

  void SetUp() override {
    handle = api.CreateFile(device.PortPath());
    ASSERT_NE(handle, kInvalidHandle) << std::strerror(errno);
  }
  void TearDown() override {
    // A test that closes the port itself must reset handle to kInvalidHandle or store a newly
    // opened one, or this would close the same handle twice.
    if (handle != kInvalidHandle) {
      EXPECT_TRUE(api.CloseHandle(handle));
    }
  }
  termios SlaveState() const {
    termios tio{};
    tcgetattr(device.MasterFd(), &tio);  // on a master, this reads the slave's line
    return tio;
  }
};

TEST_F(OpenPtyTest, OpensTheLineRawSoEveryByteGoesOutAsItIs) {
  const termios tio = SlaveState();
  EXPECT_FALSE(tio.c_oflag & OPOST);
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(tio.c_iflag & IXON);
  EXPECT_TRUE(tio.c_cflag & CLOCAL);
  const std::uint8_t lineFeedAndFriends[] = {0x0A, 0x0D, 0x03, 0x11, 0x13, 0x00};
  std::uint32_t written = 0;
  ASSERT_TRUE(api.WriteFile(handle, lineFeedAndFriends, 6, &written));
  EXPECT_EQ(written, 6u);
  EXPECT_EQ(
      test::Values(device.Received(50)),
      std::vector<std::uint8_t>(std::begin(lineFeedAndFriends), std::end(lineFeedAndFriends)));
}

// Mark and space parity both set CMSPAR and differ only in PARODD. CSTOPB stands for two stop bits
// at 6 to 8 data bits but for one and a half at 5, so decoding has to look at the byte size to
// tell them apart.
TEST(TermiosFramingTest, EachCombinationHasItsOwnBitsAndReadsBack) {
  const struct {
    std::uint8_t byteSize, parity, stopBits;
    tcflag_t bits;
  } cases[] = {
      {8, NOPARITY, ONESTOPBIT, CS8},
      {7, EVENPARITY, ONESTOPBIT, CS7 | PARENB},
      {7, ODDPARITY, TWOSTOPBITS, CS7 | PARENB | PARODD | CSTOPB},
      {8, MARKPARITY, ONESTOPBIT, CS8 | PARENB | CMSPAR | PARODD},
      {6, SPACEPARITY, TWOSTOPBITS, CS6 | PARENB | CMSPAR | CSTOPB},
      {5, NOPARITY, ONE5STOPBITS, CS5 | CSTOPB},
  };
  for (const auto& c : cases) {
    unsigned int bits = 0;
    ASSERT_TRUE(EncodeFraming(c.byteSize, c.parity, c.stopBits, bits)) << int(c.byteSize);
    EXPECT_EQ(bits, c.bits) << int(c.byteSize) << " " << int(c.parity);
    TDcb back;
    DecodeFraming(bits, back);
    EXPECT_EQ(back.ByteSize, c.byteSize);
    EXPECT_EQ(back.Parity, c.parity);
    EXPECT_EQ(back.StopBits, c.stopBits);
  }
}

TEST(TermiosFramingTest, CombinationsNoUartTakesAreRefused) {
  const struct {
    std::uint8_t byteSize, parity, stopBits;
  } cases[] = {
      {9, NOPARITY, ONESTOPBIT},   {4, NOPARITY, ONESTOPBIT},  {8, 5, ONESTOPBIT}, {8, NOPARITY, 3},
      {8, NOPARITY, ONE5STOPBITS}, {5, NOPARITY, TWOSTOPBITS}, {8, 0xFF, 0xFF},
  };
  for (const auto& c : cases) {
    unsigned int bits = 0;
    EXPECT_FALSE(EncodeFraming(c.byteSize, c.parity, c.stopBits, bits)) << int(c.byteSize);
  }
}

TEST_F(OpenPtyTest, BitRateAndStopBitsReachTheDeviceAndReadBack) {
  const struct {
    std::uint32_t baud;
    // 56000 is not among the usual termios speed constants, so it checks that a rate without one
    // also gets through. The last row stays in force after the loop and is what the checks below
    // it expect.
    std::uint8_t stopBits;
  } lines[] = {{19200, TWOSTOPBITS}, {56000, ONESTOPBIT}, {300, TWOSTOPBITS}, {150, TWOSTOPBITS}};
  for (const auto& line : lines) {
    TDcb dcb;
    // Starting from the current state keeps the fields this test does not set at valid values.
    ASSERT_TRUE(api.GetCommState(handle, dcb));
    dcb.BaudRate = line.baud;
    dcb.StopBits = line.stopBits;
    ASSERT_TRUE(api.SetCommState(handle, dcb)) << line.baud << " " << std::strerror(errno);
    TDcb back;
    ASSERT_TRUE(api.GetCommState(handle, back));
    EXPECT_EQ(back.BaudRate, line.baud);
    EXPECT_EQ(back.ByteSize, 8);
    EXPECT_EQ(back.Parity, NOPARITY);
    EXPECT_EQ(back.StopBits, line.stopBits);
  }
  // Seen from outside through the ordinary termios calls.
  const termios tio = SlaveState();
  EXPECT_EQ(cfgetospeed(&tio), speed_t{B150});
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
}

// A pseudo-terminal always frames 8 bits without parity and drops other framing silently;
// the layer reads the line back and refuses, as a real UART driver refuses what it lacks.
TEST_F(OpenPtyTest, SettingsTheDeviceDropsAreRefusedAndTheLineStaysAsItWas) {
  TDcb good;
  ASSERT_TRUE(api.GetCommState(handle, good));
  // 4800 differs from every rate tried below, so a refused call that left its own rate behind
  // would show.
  good.BaudRate = 4800;
  ASSERT_TRUE(api.SetCommState(handle, good));
  const struct {
    std::uint32_t baud;
    std::uint8_t byteSize, parity;
  } refused[] = {{0, 8, NOPARITY}, {9600, 7, NOPARITY}, {9600, 8, EVENPARITY}, {9600, 9, NOPARITY}};
  for (const auto& line : refused) {
    TDcb dcb = good;
    dcb.BaudRate = line.baud;
    dcb.ByteSize = line.byteSize;
    dcb.Parity = line.parity;
    errno = 0;
    EXPECT_FALSE(api.SetCommState(handle, dcb)) << line.baud << " " << int(line.byteSize);
    EXPECT_EQ(errno, EINVAL);
    TDcb back;
    ASSERT_TRUE(api.GetCommState(handle, back));
    // 9600 is a rate the device would take, so a call refused for its framing must also leave the
    // old rate in place.
    EXPECT_EQ(back.BaudRate, 4800u);
    EXPECT_EQ(back.ByteSize, 8);
    EXPECT_EQ(back.Parity, NOPARITY);
  }
}

TEST_F(OpenPtyTest, ASecondOpenerIsRefusedUntilTheFirstCloses) {
  errno = 0;
  EXPECT_EQ(api.CreateFile(device.PortPath()), kInvalidHandle);
  EXPECT_EQ(errno, EBUSY);
  ASSERT_TRUE(api.CloseHandle(handle));
  // Keeping the new handle lets TearDown close it.
  handle = api.CreateFile(device.PortPath());
  EXPECT_NE(handle, kInvalidHandle);
}

// Root may open a tty marked exclusive, so the other user is played by "nobody" when the
// tests run as root.
int OpenAsAnotherUser(const std::string& path) {
  const bool asRoot = geteuid() == 0;
  if (asRoot && seteuid(65534) != 0) return -2;
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  // Saved because seteuid and close may change errno before the caller reads it.
  const int error = errno;
  // Carrying on as the wrong user would spoil the tests that follow, so the process stops here.
  if (asRoot && seteuid(0) != 0) std::abort();
  if (fd >= 0) close(fd);
  errno = error;
  return fd;
}

TEST_F(OpenPtyTest, AnotherUserIsRefusedWhileOpenAndWelcomeAfterClose) {
  // With access open to everyone, a refusal can't come from file permissions, which would give
  // EACCES and not EBUSY.
  ASSERT_EQ(chmod(device.PortPath().c_str(), 0666), 0);
  EXPECT_EQ(OpenAsAnotherUser(device.PortPath()), -1);
  EXPECT_EQ(errno, EBUSY);
  ASSERT_TRUE(api.CloseHandle(handle));
  handle = kInvalidHandle;
  EXPECT_GE(OpenAsAnotherUser(device.PortPath()), 0) << std::strerror(errno);
}

TEST(TermiosCommApiTest, AWriteNobodyTakesEndsWithETIMEDOUT) {
  // A pseudo-terminal whose master never reads: its buffer fills and then takes nothing more.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_NE(master, -1);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  TCommApi& api = SystemCommApi();
  const THandle handle = api.CreateFile(ptsname(master));
  ASSERT_NE(handle, kInvalidHandle);
  // With no share per byte, the write limit stays at 100 ms however large the request is.
  ASSERT_TRUE(api.SetCommTimeouts(handle, TCommTimeouts{0, 0, 0, 0, 100}));
  // 1 << 20 is 1048576 bytes, far more than a pseudo-terminal buffers, so the write cannot finish.
  const std::vector<std::uint8_t> lots(1 << 20, 0x2A);
  std::uint32_t written = 0;
  errno = 0;
  EXPECT_FALSE(api.WriteFile(handle, lots.data(), lots.size(), &written));
  EXPECT_EQ(errno, ETIMEDOUT);
  // A write that times out still reports the bytes that went out before it stalled, so the count
  // lies strictly between zero and the full size.
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, lots.size());
  EXPECT_TRUE(api.CloseHandle(handle));
  close(master);
}

}  // namespace
}  // namespace tellora::comm
