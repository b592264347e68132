// The virtual speech board on a real pseudo-terminal, written to through the serial port driver
// as tellora send writes to it.
#include "virtual_board.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "comm_port.h"
#include "wav_fixtures.h"

namespace tellora {
namespace {

// Runs a board on a thread of its own until the test ends, keeping what it hands on.
class TRunningBoard {
 public:
  explicit TRunningBoard(std::string link = {}) : board(std::move(link)) {
    if (pipe2(FStop, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    FThread = std::thread([this] {
      board.Run(
          FStop[0],
          [this](std::span<const std::uint8_t> bytes) {
            std::lock_guard lock(FLock);
            FBytes.insert(FBytes.end(), bytes.begin(), bytes.end());
            FLines.back().insert(FLines.back().end(), bytes.begin(), bytes.end());
          },
          [this] {
            std::lock_guard lock(FLock);
            FLines.emplace_back();
          },
          100);
    });
  }
  ~TRunningBoard() {
    if (write(FStop[1], "x", 1) != 1) std::abort();
    FThread.join();
    close(FStop[0]);
    close(FStop[1]);
  }

  // Waits up to 5 s for count bytes to have come, and gives those that came.
  std::vector<std::uint8_t> Bytes(std::size_t count) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(FLock);
        if (FBytes.size() >= count) return FBytes;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(FLock);
    return FBytes;
  }
  // The bursts the quiet calls marked off, the last one perhaps still open.
  std::vector<std::vector<std::uint8_t>> Lines() {
    std::lock_guard lock(FLock);
    return FLines;
  }

  TVirtualBoard board;

 private:
  int FStop[2] = {-1, -1};
  std::mutex FLock;
  std::vector<std::uint8_t> FBytes;
  std::vector<std::vector<std::uint8_t>> FLines{1};
  std::thread FThread;
};

void SendThroughPort(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  TCommPort port;
  port.SetPortName(path);
  port.Open();
  port.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  port.Close();
}

TEST(VirtualBoard, TakesWhatSendersWriteOneAfterAnotherAndMarksTheQuietBetween) {
  TRunningBoard running;
  SendThroughPort(running.board.Path(), {0x1B, 0x07, 0x0A, 0x0D});
  EXPECT_EQ(running.Bytes(4), (std::vector<std::uint8_t>{0x1B, 0x07, 0x0A, 0x0D}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The port of the first sender was its own while open; closed, it is the next one's.
  const int terminal = open(running.board.Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_NE(terminal, -1);
  int exclusive = -1;
  ASSERT_EQ(ioctl(terminal, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  // A writer that sets nothing up gets its bytes through unchanged: no line feed becomes CR LF.
  ASSERT_EQ(write(terminal, "\n\x3F", 2), 2);
  close(terminal);
  SendThroughPort(running.board.Path(), {0x01});
  EXPECT_EQ(running.Bytes(7),
            (std::vector<std::uint8_t>{0x1B, 0x07, 0x0A, 0x0D, 0x0A, 0x3F, 0x01}));
  const auto lines = running.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::vector<std::uint8_t>{0x1B, 0x07, 0x0A, 0x0D}));
}

TEST(VirtualBoard, ALinkLeadsToTheTerminalWhileTheBoardRuns) {
  testing::TTempFolder folder;
  const std::string link = folder / "speech-board";
  std::filesystem::create_symlink("/dev/null", link);  // left by an earlier board
  {
    TRunningBoard running(link);
    EXPECT_EQ(std::filesystem::read_symlink(link), running.board.Path());
    SendThroughPort(link, {0x2D});
    EXPECT_EQ(running.Bytes(1), std::vector<std::uint8_t>{0x2D});
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

  const std::string file = folder / "notes.txt";
  std::ofstream(file) << "mine";
  try {
    TVirtualBoard board(file);
    ADD_FAILURE() << "a file was replaced by the link";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("is not a symbolic link"), std::string::npos)
        << error.what();
  }
  const auto kept = testing::ReadFile(file);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "mine");
}

}  // namespace
}  // namespace tellora
