// A program that starts replacing a file and is stopped before it finishes, for the test of what
// is left behind: unfinished_file TARGET STOP HANDLING
//   STOP       SIGINT, SIGTERM or SIGHUP (raised), several with commas, or size-limit (a write
//              beyond the file-size limit)
//   HANDLING   default, or own: a handler of the program's own for SIGTERM (exit status 42) and
//              SIGHUP ignored, both before the file is begun
// Exits with 0 when the file could be finished after all, 3 when it could not be begun.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "files/replacing_file.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string stop = argv[2];
  if (std::strcmp(argv[3], "own") == 0) {
    struct sigaction own {};
    own.sa_handler = [](int) { ::_exit(42); };
    ::sigaction(SIGTERM, &own, nullptr);
    ::signal(SIGHUP, SIG_IGN);
  }
  std::error_code ec;
  tellora::TReplacingFile file(argv[1], ec);
  if (ec) return 3;
  std::fputs("unfinished", file.Stream());
  std::fflush(file.Stream());
  if (stop == "size-limit") {
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string more(1000, 'x');
    std::fwrite(more.data(), 1, more.size(), file.Stream());
    std::fflush(file.Stream());
  } else {
    std::istringstream signals(stop);
    for (std::string name; std::getline(signals, name, ',');) {
      ::raise(name == "SIGINT" ? SIGINT : name == "SIGTERM" ? SIGTERM : SIGHUP);
    }
  }
  return file.Commit() ? 4 : 0;
}
