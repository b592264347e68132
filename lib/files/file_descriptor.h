#pragma once
// A file descriptor owned by one object: move-only, -1 while it holds none, failures thrown as
// std::system_error with errno, and a destructor that never throws.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "files/eintr.h"

namespace tellora {

class TFileDescriptor {
 public:
  TFileDescriptor() noexcept = default;
  explicit TFileDescriptor(int fd) noexcept : FFd(fd) {}
  // Closes quietly, and keeps errno, so that the reason of a failure that led here survives it.
  ~TFileDescriptor() {
    if (FFd == -1) return;
    const int error = errno;
    ::close(FFd);
    errno = error;
  }
  TFileDescriptor(TFileDescriptor&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept {
    TFileDescriptor old(std::exchange(FFd, std::exchange(other.FFd, -1)));
    return *this;
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  static TFileDescriptor Open(const std::string& path, int flags, mode_t mode = 0) {
    const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), flags, mode); });
    if (fd == -1) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    return TFileDescriptor(fd);
  }

  int Get() const noexcept { return FFd; }
  bool IsOpen() const noexcept { return FFd != -1; }
  // Gives the descriptor up to the caller, who closes it.
  int Release() noexcept { return std::exchange(FFd, -1); }

  // Not retried on EINTR: Linux releases the descriptor even then.
  void Close() {
    if (FFd == -1) return;
    const int fd = std::exchange(FFd, -1);
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), "cannot close");
  }

 private:
  int FFd = -1;
};

}  // namespace tellora
