// Sending codes to speech hardware, over the fake comm layer (order of calls, failures) and
// over a pseudo-terminal with a simulated speech board (bytes and timing).
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "comm_port.h"
#include "fake_comm_api.h"
#include "hardware_output.h"
#include "pty_speech_device.h"

namespace tellora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<Code> CodesOf(const std::vector<int>& allophones) {
  std::vector<Code> codes;
  for (int a : allophones) codes.push_back({static_cast<std::uint8_t>(a)});
  return codes;
}

class SendToHardwareTest : public ::testing::Test {
 protected:
  test::TFakeCommApi api;
  TSerialSettings settings;
  std::vector<Code> codes;

  void SetCodes(const std::vector<int>& allophones) { codes = CodesOf(allophones); }
  // Opens the port, translates (as the caller does between the two), and sends.
  void Send() {
    const auto port = OpenHardwarePort(settings, api);
    api.Calls.push_back("Translate");
    SendToHardware(*port, codes, settings,
                   [this](std::int32_t ms) { api.Calls.push_back("Sleep " + std::to_string(ms)); });
  }
  std::optional<ECommError> SendFailure() {
    try {
      Send();
    } catch (const ECommError& error) {
      return error;
    }
    return std::nullopt;
  }
};

TEST_F(SendToHardwareTest, OpensBeforeTranslatingThenEachCodeFlushedAndDelayedThenPA2) {
  settings = {"COM3:", "4800", "7", "Odd", "2", 20};
  SetCodes({0x1B, 0x07});
  Send();
  EXPECT_THAT(api.Calls, ElementsAre("CreateFile COM3:", "GetCommState", "SetCommState 4800 7 1 2",
                                     "SetupComm 32768 9216", "SetCommTimeouts 15 1 250 1 250",
                                     "Translate", "WriteFile 1b", "Flush", "Sleep 20",
                                     "WriteFile 07", "Flush", "Sleep 20", "WriteFile 01", "Close"));
  EXPECT_EQ(api.OpenHandles, 0);
}

TEST_F(SendToHardwareTest, AnEmptyTextSendsOnlyPA2) {
  SetCodes({});
  Send();
  EXPECT_THAT(std::vector(api.Calls.end() - 3, api.Calls.end()),
              ElementsAre("Translate", "WriteFile 01", "Close"));
}

// Whoever fills the record, the delay used is 0 to 9999 ms.
TEST_F(SendToHardwareTest, TheDelayIsClampedWhenUsed) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {-5, "Sleep 0"}, {0x7fffffff, "Sleep 9999"}, {10000, "Sleep 9999"}, {9999, "Sleep 9999"}};
  for (const auto& [delayMs, slept] : cases) {
    api.Calls.clear();
    settings.WriteDelayMs = delayMs;
    SetCodes({0x20});
    Send();
    EXPECT_THAT(api.Calls, ::testing::Contains(slept)) << delayMs;
  }
}

// A stop during the delay after the second code: the rest is left out, the closing 0x01 is not.
TEST_F(SendToHardwareTest, AStopLeavesOutTheCodesNotYetSentButEndsWithPA2) {
  SetCodes({0x10, 0x11, 0x12, 0x13});
  const auto port = OpenHardwarePort(settings, api);
  std::stop_source stop;
  int delays = 0;
  settings.WriteDelayMs = 0;
  SendToHardware(
      *port, codes, settings,
      [&](std::int32_t ms) {
        api.Calls.push_back("Sleep " + std::to_string(ms));
        if (++delays == 2) stop.request_stop();
      },
      stop.get_token());
  EXPECT_THAT(std::vector(api.Calls.end() - 8, api.Calls.end()),
              ElementsAre("WriteFile 10", "Flush", "Sleep 0", "WriteFile 11", "Flush", "Sleep 0",
                          "WriteFile 01", "Close"));
}

TEST(SleepUnlessStoppedTest, AStopEndsTheWait) {
  std::stop_source stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.request_stop();
  });
  SleepUnlessStopped(kMaxWriteDelayMs * 1000, stop.get_token());  // would be hours without the stop
  stopper.join();
  const auto start = std::chrono::steady_clock::now();
  SleepUnlessStopped(20, {});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST_F(SendToHardwareTest, WaitingForEachAllophoneWaitsForItsDurationInsteadOfTheDelay) {
  settings.WriteDelayMs = 20;
  settings.WaitForEachAllophone = true;
  SetCodes({5, 7, 0});  // OY 420 ms, EH 70 ms, PA1 10 ms
  Send();
  EXPECT_THAT(std::vector(api.Calls.end() - 11, api.Calls.end()),
              ElementsAre("WriteFile 05", "Flush", "Sleep 420", "WriteFile 07", "Flush", "Sleep 70",
                          "WriteFile 00", "Flush", "Sleep 10", "WriteFile 01", "Close"));
}

TEST_F(SendToHardwareTest, APortThatCannotBeOpenedStopsBeforeTranslating) {
  api.Fail("CreateFile", ENOENT);
  SetCodes({0x1B});
  const auto error = SendFailure();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->ErrorCode, 8);
  EXPECT_EQ(error->LastError, std::uint32_t{ENOENT});
  EXPECT_THAT(api.Calls, ElementsAre("CreateFile COM1:"));
}

TEST_F(SendToHardwareTest, AFailedWriteSendsNothingMoreAndClosesThePort) {
  SetCodes({0x10, 0x11, 0x12});
  api.Fail("WriteFile", EIO, 1);
  const auto error = SendFailure();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->ErrorCode, 9);
  EXPECT_THAT(std::vector(api.Calls.end() - 5, api.Calls.end()),
              ElementsAre("WriteFile 10", "Flush", "Sleep 100", "WriteFile 11", "Close"));
  EXPECT_EQ(api.OpenHandles, 0);
}

TEST_F(SendToHardwareTest, ABitRateOrDataBitsThatIsNoWholeNumberStopsBeforeThePort) {
  const struct {
    const char* baud;
    const char* dataBits;
    const char* named;
  } cases[] = {{"abc", "8", "'abc'"},
               {"96 00", "8", "'96 00'"},
               {"", "8", "''"},
               {"9600", "8x", "'8x'"},
               {"9600", "264", "'264'"},
               // Taken as unsigned, these would ask for 4294967295 and 0 bits per second.
               {"-1", "8", "'-1'"},
               {"0", "8", "'0'"}};
  for (const auto& c : cases) {
    test::TFakeCommApi api;
    settings.BaudRate = c.baud;
    settings.DataBits = c.dataBits;
    try {
      OpenHardwarePort(settings, api);
      ADD_FAILURE() << c.named << " was taken";
    } catch (const EConvertError& error) {
      EXPECT_THAT(error.Message, HasSubstr(c.named));
    }
    EXPECT_THAT(api.Calls, IsEmpty()) << c.named;
  }
}

TEST(StrToIntTest, TakesSignedDecimalDigitsOnly) {
  const struct {
    const char* text;
    std::int32_t value;
  } good[] = {{"9600", 9600}, {"+5", 5}, {"-1", -1}, {"0", 0}, {"2147483647", 2147483647}};
  for (const auto& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  for (const char* bad : {"", " 1", "1 ", "1 2", "0x10", "2147483648", "+", "-", "1.5"})
    EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}

TEST(LineCodeTest, ParityNamesInAnyCaseAndExactStopBits) {
  EXPECT_EQ(ParityCode("None"), comm::NOPARITY);
  EXPECT_EQ(ParityCode("odd"), comm::ODDPARITY);
  EXPECT_EQ(ParityCode("EVEN"), comm::EVENPARITY);
  EXPECT_EQ(ParityCode("Mark"), comm::MARKPARITY);
  EXPECT_EQ(ParityCode("sPaCe"), comm::SPACEPARITY);
  EXPECT_EQ(ParityCode(""), kUnknownLineCode);
  EXPECT_EQ(ParityCode("Odd "), kUnknownLineCode);
  EXPECT_EQ(StopBitsCode("1"), comm::ONESTOPBIT);
  EXPECT_EQ(StopBitsCode("1.5"), comm::ONE5STOPBITS);
  EXPECT_EQ(StopBitsCode("2"), comm::TWOSTOPBITS);
  EXPECT_EQ(StopBitsCode("1.0"), kUnknownLineCode);
  EXPECT_EQ(StopBitsCode(""), kUnknownLineCode);
}

// The same command on a real tty, with a board on the other end.
class SendToPtyTest : public ::testing::Test {
 protected:
  test::TPtySpeechDevice board;
  TSerialSettings settings;
  std::vector<Code> codes;

  void SetCodes(const std::vector<int>& allophones) { codes = CodesOf(allophones); }
  void Send(std::int32_t delayMs) {
    settings.Connector = board.PortPath();
    settings.WriteDelayMs = delayMs;
    SendToHardware(*OpenHardwarePort(settings), codes, settings);
  }
};

TEST_F(SendToPtyTest, NCodesThenPA2EachCodeFollowedByTheDelay) {
  SetCodes({0x1B, 0x07, 0x2D, 0x0F});
  Send(60);
  const auto received = board.Received();
  EXPECT_THAT(test::Values(received), ElementsAre(0x1B, 0x07, 0x2D, 0x0F, 0x01));
  // Every code, the last one included, is followed by the delay before the next byte. The
  // board notes arrival, which a busy machine can put off by some ms; without the delay the
  // bytes would come within a millisecond.
  for (std::size_t i = 1; i < received.size(); ++i)
    EXPECT_GE(received[i].at - received[i - 1].at, std::chrono::milliseconds(30)) << "byte " << i;
}

TEST_F(SendToPtyTest, AnEmptyTextSendsOnlyPA2) {
  SetCodes({});
  Send(100);
  EXPECT_THAT(test::Values(board.Received()), ElementsAre(0x01));
}

TEST_F(SendToPtyTest, TheLongestTransmissionIs254CodesAndPA2) {
  std::vector<int> codes;
  for (int i = 0; i < 254; ++i) codes.push_back(i % 64);
  SetCodes(codes);
  Send(0);
  std::vector<std::uint8_t> expected(codes.begin(), codes.end());
  expected.push_back(0x01);
  EXPECT_EQ(test::Values(board.Received()), expected);
}

TEST_F(SendToPtyTest, TheBoardHangingUpMidSendGivesAWriteErrorAndLeavesNoDescriptor) {
  const int descriptorsBefore = test::OpenDescriptorCount();
  SetCodes({0x10, 0x11, 0x12, 0x13, 0x14});
  settings.Connector = board.PortPath();
  int delays = 0;
  // The board goes away during the delay after the second code.
  const auto sleep = [&](std::int32_t) {
    if (++delays == 2) board.HangUp();
  };
  try {
    SendToHardware(*OpenHardwarePort(settings), codes, settings, sleep);
    FAIL() << "the send went on after the hang-up";
  } catch (const ECommError& error) {
    // The kernel finishes a pty's hang-up on its own time: now and then the next write still
    // lands in the buffer and the flush after it is what fails. Either way the send stops there.
    EXPECT_THAT(error.ErrorCode, testing::AnyOf(9, 13));
    EXPECT_EQ(error.LastError, std::uint32_t{EIO});
  }
  EXPECT_THAT(test::Values(board.Received()), ElementsAre(0x10, 0x11));
  // The board's own master descriptor is gone too; the port's must be.
  EXPECT_EQ(test::OpenDescriptorCount(), descriptorsBefore - 1);
}

TEST_F(SendToPtyTest, TheSettingsReachTheTtyAndASecondOpenerIsRefused) {
  TCommPort port;
  port.SetPortName(board.PortPath());
  port.SetBaudRate(19200);
  port.SetStopBits(comm::TWOSTOPBITS);
  port.Open();
  termios line{};
  ASSERT_EQ(tcgetattr(board.MasterFd(), &line), 0);  // on a master, this reads the slave's line
  EXPECT_EQ(cfgetospeed(&line), speed_t{B19200});
  EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_FALSE(line.c_cflag & PARENB);
  EXPECT_TRUE(line.c_cflag & CSTOPB);

  TCommPort second;
  second.SetPortName(board.PortPath());
  try {
    second.Open();
    FAIL() << "a second opener got the port";
  } catch (const ECommError& error) {
    EXPECT_EQ(error.ErrorCode, 8);
    EXPECT_EQ(error.LastError, std::uint32_t{EBUSY});
  }
}

TEST_F(SendToPtyTest, FramingThePseudoTerminalCannotCarryIsRefusedOnOpen) {
  settings.DataBits = "7";
  settings.Parity = "Even";
  SetCodes({0x1B});
  try {
    Send(0);
    FAIL() << "7E1 was taken by a pseudo-terminal";
  } catch (const ECommError& error) {
    EXPECT_EQ(error.ErrorCode, 15);
    EXPECT_EQ(error.LastError, std::uint32_t{EINVAL});
  }
  EXPECT_THAT(board.Received(50), IsEmpty());
}

}  // namespace
}  // namespace tellora
