#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "commands.h"
#include "output_module.h"
#include "terminal_input.h"

namespace {

// The length of standard input when it is a file, for the progress bar.
std::uint64_t InputBytes() {
  struct stat info {};
  return ::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)
             ? static_cast<std::uint64_t>(info.st_size)
             : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // A file that grows beyond the size limit fails to write, with a message, rather than ending
  // the program.
  ::signal(SIGXFSZ, SIG_IGN);
  const bool inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
  tellora::cli::TTerminalInput terminal(STDIN_FILENO);
  if (inputIsTerminal) std::cin.rdbuf(&terminal);
  tellora::cli::TCommandIo io{std::cin,
                              std::cout,
                              std::cerr,
                              tellora::LoadSoundOutput,
                              ::isatty(STDERR_FILENO) ? stderr : nullptr,
                              inputIsTerminal,
                              InputBytes()};
  int status = tellora::cli::RunTellora(argc, argv, io);
  // Some file systems report a failed write only when the file is closed.
  if (::close(STDOUT_FILENO) != 0 && errno != EBADF && status == 0) {
    std::cerr << "tellora: cannot write to standard output: " << std::strerror(errno) << '\n';
    status = 1;
  }
  return status;
}
