#pragma once
// Reading a file that must be a regular file of a bounded size. A FIFO, a device or a folder in
// its place is refused at once, without waiting on it or reading it, and so is a file larger
// than the limit, so that a file someone else put there can neither hang nor swell the program.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tellora {

// Why a file was not read, in words and without its name: "it is a FIFO, not a regular file".
class EFileRefused : public std::runtime_error {
 public:
  EFileRefused(std::error_code code, const std::string& reason)
      : std::runtime_error(reason), FCode(code) {}
  // ENOENT for a file that is not there, so that a caller can take that as "no file".
  std::error_code Code() const { return FCode; }

 private:
  std::error_code FCode;
};

// The bytes of the file at path, at most maxBytes of them; throws EFileRefused.
std::string ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace tellora
