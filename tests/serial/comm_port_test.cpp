// TCommPort over a fake comm layer: the calls it makes, every error code and the state it leaves.
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "comm_port.h"
#include "fake_comm_api.h"

namespace tellora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Calls = std::vector<std::string>;

// The code of the ECommError that action throws, or nullopt.
template <typename Action>
std::optional<ECommError> Thrown(Action action) {
  try {
    action();
  } catch (const ECommError& error) {
    // The error is copied out whole, so a test can check LastError and what() as well as
    // ErrorCode. An exception of another type is not caught here and fails the test.
    return error;
  }
  return std::nullopt;
}

class CommPortTest : public ::testing::Test {
 protected:
  test::TFakeCommApi api;

  void ExpectThrows(std::uint8_t code, std::uint32_t lastError,
                    const std::optional<ECommError>& e) {
    ASSERT_TRUE(e.has_value()) << "expected code " << int(code);
    EXPECT_EQ(e->ErrorCode, code);
    EXPECT_EQ(e->LastError, lastError);
  }
};

// ElementsAre fixes the order as well as the calls. The state is read before it is set, so fields
// the port has no setter for can go back as they came. In "9600 8 0 0" the last two numbers are
// NOPARITY and ONESTOPBIT.
TEST_F(CommPortTest, ANewPortOpensCom1At9600EightNoneOne) {
  TCommPort port(api);
  port.Open();
  EXPECT_THAT(api.Calls, ElementsAre("CreateFile COM1", "GetCommState", "SetCommState 9600 8 0 0",
                                     "SetupComm 32768 9216", "SetCommTimeouts 15 1 250 1 250"));
  // What the driver reported for the rest of the line goes back to it unchanged.
  EXPECT_EQ(api.LastSetState.DriverState[0], api.DriverMarker);
}

// Setters on a closed port only store their value, and Open hands all four over in a single
// SetCommState: 4800, 7, 1 for ODDPARITY, 2 for TWOSTOPBITS.
TEST_F(CommPortTest, SettersOnAClosedPortWaitForOpen) {
  TCommPort port(api);
  port.SetPortName("COM3:");
  port.SetBaudRate(4800);
  port.SetByteSize(7);
  port.SetParity(comm::ODDPARITY);
  port.SetStopBits(comm::TWOSTOPBITS);
  EXPECT_THAT(api.Calls, IsEmpty());
  port.Open();
  EXPECT_THAT(api.Calls, ElementsAre("CreateFile COM3:", "GetCommState", "SetCommState 4800 7 1 2",
                                     "SetupComm 32768 9216", "SetCommTimeouts 15 1 250 1 250"));
}

TEST_F(CommPortTest, OpenOnAnOpenPortDoesNothingAndSettersReachItAtOnce) {
  TCommPort port(api);
  port.Open();
  api.Calls.clear();
  port.Open();
  EXPECT_THAT(api.Calls, IsEmpty());
  // One setter passes the full line state, so the three settings it does not touch must come along
  // unchanged, and the state is not read from the driver again.
  port.SetBaudRate(19200);
  EXPECT_THAT(api.Calls, ElementsAre("SetCommState 19200 8 0 0"));
}

TEST_F(CommPortTest, AFailedOpenLeavesNoHandleAndTheReasonOfTheFailedCall) {
  const struct {
    const char* function;
    std::uint8_t code;
    int error;
  } cases[] = {
      {"CreateFile", 8, ENOENT}, {"GetCommState", 14, EIO},      {"SetCommState", 15, EINVAL},
      {"SetupComm", 16, ENOMEM}, {"SetCommTimeouts", 17, EBADF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    test::TFakeCommApi api;
    api.ErrnoAfterClose = EPERM;  // a close that overwrites errno must not hide the reason
    TCommPort port(api);
    api.Fail(c.function, c.error);
    ExpectThrows(c.code, c.error, Thrown([&] { port.Open(); }));
    EXPECT_EQ(api.OpenHandles, 0);
    if (c.code != 8) {
      EXPECT_EQ(api.Calls.back(), "Close");  // the handle went first
    }
    // Closed: writing is refused, and a later Open succeeds.
    EXPECT_EQ(Thrown([&] { port.WriteByte(0); })->ErrorCode, 7);
    port.Open();
    EXPECT_EQ(api.OpenHandles, 1);
  }
}

// The message names the one setting the device refuses, not all four.
TEST_F(CommPortTest, AnOpenThatTheDeviceRefusesNamesTheRefusedSetting) {
  using comm::TDcb;
  const struct {
    std::function<bool(const TDcb&)> refuses;
    std::string named;
  } cases[] = {
      {[](const TDcb& d) { return d.BaudRate == 4800; }, "bit rate 4800"},
      {[](const TDcb& d) { return d.ByteSize == 5; }, "data bits 5"},
      {[](const TDcb& d) { return d.Parity == comm::MARKPARITY; }, "parity mark"},
      {[](const TDcb& d) { return d.StopBits == comm::ONE5STOPBITS && d.ByteSize != 5; },
       "stop bits 1.5"},
      // Refused together only: the setting that completes the refused set is named.
      {[](const TDcb& d) { return d.BaudRate == 4800 && d.StopBits == comm::ONE5STOPBITS; },
       "stop bits 1.5"},
  };
  for (const auto& c : cases) {
    test::TFakeCommApi api;
    api.Refuses = c.refuses;
    TCommPort port(api);
    port.SetPortName("/dev/ttyUSB0");
    port.SetBaudRate(4800);
    port.SetByteSize(c.named == "data bits 5" ? 5 : 8);
    port.SetParity(c.named == "parity mark" ? comm::MARKPARITY : comm::NOPARITY);
    port.SetStopBits(c.named.starts_with("stop") ? comm::ONE5STOPBITS : comm::ONESTOPBIT);
    const auto error = Thrown([&] { port.Open(); });
    ASSERT_TRUE(error) << c.named;
    EXPECT_EQ(error->ErrorCode, 15);
    EXPECT_EQ(error->LastError, std::uint32_t{EINVAL});
    EXPECT_STREQ(error->what(), ("Could not apply the " + c.named +
                                 " to serial port \"/dev/ttyUSB0\": Invalid argument")
                                    .c_str());
    EXPECT_EQ(api.OpenHandles, 0);
  }
}

// A setter has to put its old value back when the driver refuses the new one, or the next setter
// would send the refused value again.
TEST_F(CommPortTest, ARefusedSetterOnAnOpenPortKeepsThePreviousValue) {
  const struct {
    const char* setter;
    std::uint8_t code;
    void (*set)(TCommPort&);
  } cases[] = {
      {"SetBaudRate", 1, [](TCommPort& p) { p.SetBaudRate(123); }},
      {"SetStopBits", 3, [](TCommPort& p) { p.SetStopBits(9); }},
      {"SetParity", 4, [](TCommPort& p) { p.SetParity(9); }},
      {"SetByteSize", 5, [](TCommPort& p) { p.SetByteSize(9); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setter);
    test::TFakeCommApi api;
    TCommPort port(api);
    port.Open();
    // Set after Open, so the failure meets the setter's own SetCommState.
    api.Fail("SetCommState", EINVAL);
    ExpectThrows(c.code, EINVAL, Thrown([&] { c.set(port); }));
    // Still open, and the next state handed over holds the previous settings.
    port.Flush();
    // Setting the bit rate makes the port hand over its whole state. Had the refused stop bits of
    // 9 been kept, this would read "9600 8 0 9".
    port.SetBaudRate(9600);
    EXPECT_EQ(api.Calls.back(), "SetCommState 9600 8 0 0");
  }
}

TEST_F(CommPortTest, RenamingAnOpenPortIsRefusedAndKeepsTheName) {
  TCommPort port(api);
  port.SetPortName("COM2:");
  port.Open();
  EXPECT_EQ(Thrown([&] { port.SetPortName("COM5:"); })->ErrorCode, 6);
  port.Close();
  port.Open();
  // An Open records five calls, so the fifth from the end is the CreateFile of the reopening,
  // which must still use COM2:.
  EXPECT_EQ(api.Calls[api.Calls.size() - 5], "CreateFile COM2:");
}

TEST_F(CommPortTest, WritingOrFlushingAClosedPortWritesNothing) {
  TCommPort port(api);
  const std::uint8_t bytes[] = {1, 2};
  EXPECT_EQ(Thrown([&] { port.Write(bytes, 2); })->ErrorCode, 7);
  EXPECT_EQ(Thrown([&] { port.WriteByte(1); })->ErrorCode, 7);
  EXPECT_EQ(Thrown([&] { port.Flush(); })->ErrorCode, 7);
  EXPECT_THAT(api.Calls, IsEmpty());
}

TEST_F(CommPortTest, WriteFlushesEachByteAndWriteByteDoesNot) {
  TCommPort port(api);
  port.Open();
  api.Calls.clear();
  const std::uint8_t bytes[] = {0x1B, 0x07, 0x3F};
  port.Write(bytes, 3);
  // A length of zero adds no call at all, not even a flush.
  port.Write(bytes, 0);
  // WriteByte leaves flushing to its caller, so no Flush follows this byte.
  port.WriteByte(0x01);
  EXPECT_THAT(api.Calls, ElementsAre("WriteFile 1b", "Flush", "WriteFile 07", "Flush",
                                     "WriteFile 3f", "Flush", "WriteFile 01"));
}

TEST_F(CommPortTest, AFailedWriteStopsTheRestAndLeavesThePortOpen) {
  TCommPort port(api);
  port.Open();
  api.Calls.clear();
  // The 1 lets one write through first, so the second byte is the one that fails.
  api.Fail("WriteFile", EIO, 1);
  const std::uint8_t bytes[] = {0x10, 0x11, 0x12};
  ExpectThrows(9, EIO, Thrown([&] { port.Write(bytes, 3); }));
  // The failed write is recorded but gets no flush, and 0x12 is never tried.
  EXPECT_THAT(api.Calls, ElementsAre("WriteFile 10", "Flush", "WriteFile 11"));
  api.Fail("WriteFile", EAGAIN);
  // EAGAIN is reported like other write errors instead of being retried.
  ExpectThrows(9, EAGAIN, Thrown([&] { port.WriteByte(1); }));
  port.Flush();  // still open
}

TEST_F(CommPortTest, AFailedFlushLeavesThePortOpen) {
  TCommPort port(api);
  port.Open();
  api.Fail("FlushFileBuffers", EIO);
  ExpectThrows(13, EIO, Thrown([&] { port.Flush(); }));
  // On a closed port this would throw code 7, so passing without an exception shows that the port
  // is still open.
  port.WriteByte(1);
}

// The handle is kept when closing fails, so that Close can be called again. Dropping it would leak
// the descriptor.
TEST_F(CommPortTest, AFailedCloseLeavesThePortOpenUntilACloseSucceeds) {
  TCommPort port(api);
  port.Open();
  api.Fail("CloseHandle", EINTR);
  ExpectThrows(11, EINTR, Thrown([&] { port.Close(); }));
  port.WriteByte(1);  // still open
  port.Close();
  EXPECT_EQ(api.OpenHandles, 0);
  api.Calls.clear();
  port.Close();  // closed: nothing to do
  EXPECT_THAT(api.Calls, IsEmpty());
}

TEST_F(CommPortTest, DestroyingAnOpenPortClosesItAndNeverThrows) {
  {
    TCommPort port(api);
    port.Open();
  }
  EXPECT_EQ(api.OpenHandles, 0);
  {
    TCommPort port(api);
    port.Open();
    // Planned after Open, so it is the destructor's close that fails. An exception leaving a
    // destructor would end the program.
    api.Fail("CloseHandle", EIO);
  }  // the failure to close is dropped here
  EXPECT_EQ(api.Calls.back(), "Close");
}

TEST(DescribeCommErrorTest, SaysWhichStepFailedOnWhichDeviceAndWhyWithTheCodesApart) {
  const struct {
    std::uint8_t code;
    int reason;
    const char* port;
    const char* message;
    const char* detail;
  } cases[] = {
      {8, ENOENT,
       "COM1:", "Could not open serial port \"COM1:\" (/dev/ttyS0): No such file or directory",
       "error code 8, system error 2 (ENOENT)"},
      {8, EACCES, "com12", "Could not open serial port \"com12\" (/dev/ttyS11): Permission denied",
       "error code 8, system error 13 (EACCES)"},
      {9, EIO, "/dev/ttyUSB0",
       "Could not write to serial port \"/dev/ttyUSB0\": Input/output error",
       "error code 9, system error 5 (EIO)"},
      {8, ENOENT, "printer", "Could not open serial port \"printer\": No such file or directory",
       "error code 8, system error 2 (ENOENT)"},
  };
  for (const auto& c : cases) {
    errno = c.reason;
    const ECommError error(c.code, c.port);
    EXPECT_EQ(std::string(error.what()), c.message);
    EXPECT_EQ(DescribeCommError(error, c.port), c.message);
    EXPECT_EQ(CommErrorDetail(error), c.detail);
  }
}

}  // namespace
}  // namespace tellora
