#include "virtual_board.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace tellora {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Puts a symbolic link to target at link in one step, replacing an older link but nothing else.
void PlaceLink(const std::string& target, const std::string& link) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(link, ec);
  if (fs::exists(status) && !fs::is_symlink(status))
    throw std::runtime_error(link + " exists and is not a symbolic link; it is left as it is");
  // The new link is made under a name of its own beside the old one, never over anything there.
  std::mt19937 random(std::random_device{}());
  std::string temporary;
  for (int attempt = 0;; ++attempt) {
    temporary = link + ".tellora-board-" + std::to_string(random() % 1000000);
    fs::create_symlink(target, temporary, ec);
    if (!ec) break;
    if (ec != std::errc::file_exists || attempt == 100)
      throw std::system_error(ec, "cannot make the link " + link);
  }
  fs::rename(temporary, link, ec);
  if (ec) {
    fs::remove(temporary);
    throw std::system_error(ec, "cannot make the link " + link);
  }
}

}  // namespace

TVirtualBoard::TVirtualBoard(std::string link) {
  FMaster = TFileDescriptor(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!FMaster.IsOpen() || grantpt(FMaster.Get()) != 0 || unlockpt(FMaster.Get()) != 0)
    ThrowErrno("cannot open a pseudo-terminal");
  char path[128];
  if (ptsname_r(FMaster.Get(), path, sizeof path) != 0)
    ThrowErrno("cannot name the pseudo-terminal");
  FPath = path;
  FTerminal = TFileDescriptor::Open(FPath, O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Bytes pass as they are, also from a writer that does not set the line up itself.
  termios line{};
  if (tcgetattr(FTerminal.Get(), &line) != 0) ThrowErrno("cannot set up " + FPath);
  cfmakeraw(&line);
  if (tcsetattr(FTerminal.Get(), TCSANOW, &line) != 0) ThrowErrno("cannot set up " + FPath);
  if (!link.empty()) {
    PlaceLink(FPath, link);
    FLink = std::move(link);
  }
}

TVirtualBoard::~TVirtualBoard() {
  if (FLink.empty()) return;
  std::error_code ec;
  if (std::filesystem::read_symlink(FLink, ec) == FPath) std::filesystem::remove(FLink, ec);
}

void TVirtualBoard::Run(int stopFd,
                        const std::function<void(std::span<const std::uint8_t>)>& receive,
                        const std::function<void()>& quiet, int quietMs) {
  bool quietPending = false;
  for (;;) {
    // A serial port is opened for one program alone, and the terminal keeps saying so after that
    // program has closed it, since the board holds it open too. A sender holds a lock on the
    // port as well, which keeps others out while it is there; so at each turn the terminal is
    // opened to the next sender.
    ioctl(FTerminal.Get(), TIOCNXCL);
    pollfd waits[] = {{FMaster.Get(), POLLIN, 0}, {stopFd, POLLIN, 0}};
    const int ready = RetryOnInterrupt([&] { return poll(waits, 2, quietPending ? quietMs : -1); });
    if (ready == -1) ThrowErrno("cannot wait for " + FPath);
    if (waits[1].revents != 0) return;
    if (ready == 0) {
      quietPending = false;
      quiet();
      continue;
    }
    std::uint8_t bytes[256];
    const ssize_t count =
        RetryOnInterrupt([&] { return read(FMaster.Get(), bytes, sizeof bytes); });
    if (count == -1) ThrowErrno("cannot read " + FPath);
    receive({bytes, static_cast<std::size_t>(count)});
    quietPending = true;
  }
}

}  // namespace tellora
