// sd_tellora CONFIG: Tellora's output module for speech-dispatcher, which starts it and talks to
// it on standard input and output.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include "files/eintr.h"
#include "module_config.h"
#include "module_protocol.h"
#include "sdl_output.h"

using namespace tellora::speechd;

int main(int argc, char** argv) {
  // The protocol has standard output to itself: anything else that writes there (a library's
  // complaint) goes to standard error, which speech-dispatcher keeps as the module's log.
  const int protocol = ::dup(STDOUT_FILENO);
  if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::perror("sd_tellora");
    return 1;
  }
  std::mutex writing;
  const TProtocolWriter write = [&](std::string_view lines) {
    std::lock_guard lock(writing);
    while (!lines.empty()) {
      const ssize_t written =
          tellora::RetryOnInterrupt([&] { return ::write(protocol, lines.data(), lines.size()); });
      if (written < 0) return;  // speech-dispatcher has gone; reading ends too
      lines.remove_prefix(static_cast<std::size_t>(written));
    }
  };
  const TLogSink log = [&](const std::string& line) {
    std::lock_guard lock(writing);
    std::fprintf(stderr, "sd_tellora: %s\n", line.c_str());
    std::fflush(stderr);
  };

  const TModuleConfig config = ReadModuleConfig(argc > 1 ? argv[1] : "", log);
  tellora::TSdlOutput output;
  TModuleProtocol module(output, config, write, log);
  module.Run(std::cin);
  return 0;
}
