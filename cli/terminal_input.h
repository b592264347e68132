#pragma once
// Standard input read from a terminal, which tells the end the user typed (Ctrl-D) from a
// terminal that hung up: Linux gives a read on a terminal whose other side has gone either an
// error or an end of file, depending on how far the hang-up has got.

#include <streambuf>

namespace tellora::cli {

class TTerminalInput : public std::streambuf {
 public:
  explicit TTerminalInput(int fd) : FFd(fd) {}

 protected:
  // Throws std::ios_base::failure, errno set, when the read fails or the terminal hung up.
  int_type underflow() override;

 private:
  int FFd;
  char FBuffer[4096];
};

}  // namespace tellora::cli
