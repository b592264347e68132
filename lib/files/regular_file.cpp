/*
 * Opens the file first and examines the open descriptor, so that the file whose kind and size are
 * checked is the one then read. The size only sets the first buffer; reading goes on until the end
 * of the file, and the limit is checked again as the buffer fills. Each refusal is an EFileRefused
 * with an error code and a reason.
 */
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/file_descriptor.h"

namespace tellora {

namespace {

std::error_code Errno() { return {errno, std::generic_category()}; }

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something other than a file";
}

// Rounds down to whole units: 1536 bytes become "1 KiB".
std::string Size(std::size_t bytes) {
  if (bytes >= 1024 * 1024) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  if (bytes >= 1024) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  TFileDescriptor fd(RetryOnInterrupt(
      [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
  if (!fd.IsOpen())
    throw EFileRefused(Errno(), std::string("cannot open it: ") + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0)
    throw EFileRefused(Errno(), std::string("cannot read it: ") + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) {
    throw EFileRefused(std::make_error_code(std::errc::invalid_argument),
                       std::string("it is ") + KindOf(info.st_mode) + ", not a regular file");
  }
  const auto tooLarge = [&] {
    return EFileRefused(std::make_error_code(std::errc::file_too_large),
                        "it is larger than " + Size(maxBytes) + ", too large to be read");
  };
  // Refuses a large file before any memory is taken for it.
  if (static_cast<std::size_t>(info.st_size) > maxBytes) throw tooLarge();
  // The file may grow while it is read: read one byte beyond the limit to find out.
  std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > maxBytes) throw tooLarge();
      // With a limit of 100 and a file of 40 bytes, the buffer goes from 41 to 82 to 101; filling
      // all 101 means too large.
      bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
    }
    const ssize_t n =
        RetryOnInterrupt([&] { return ::read(fd.Get(), &bytes[got], bytes.size() - got); });
    if (n < 0) throw EFileRefused(Errno(), std::string("cannot read it: ") + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Cuts off the unused zero bytes, also when the file shrank meanwhile.
  bytes.resize(got);
  return bytes;
}

}  // namespace tellora
