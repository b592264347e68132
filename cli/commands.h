#pragma once
// The tellora command, runnable in-process: its streams, its sound output and its exit status
// are handed in, so that tests run it as the real program does.

#include <cstdio>
#include <functional>
#include <iosfwd>
#include <memory>

#include "tellora/player.hpp"

namespace CLI {
class App;
}

namespace tellora::cli {

struct TCommandIo {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // Opens the sound output of say and test-phonemes; throws AudioOutputError when there is none.
  std::function<std::unique_ptr<AudioOutput>()> openSoundOutput;
  // Where a long rendering draws its progress bar (a terminal), or null.
  std::FILE* progressTerminal = nullptr;
};

// Runs "tellora ARGS..." (argv[0] is the program's name); gives the exit status: 0, 1 when the
// command failed (one line on err says why), 2 for a usage error.
int RunTellora(int argc, const char* const* argv, TCommandIo& io);

// The state a command works with while it runs.
struct TCommandRun {
  TCommandIo& io;
  int status = 0;

  // Says what failed in one line on the error stream, and fails the command.
  void Fail(const std::string& message);
};

void AddHexCommand(CLI::App& app, TCommandRun& run);
void AddSpeechCommands(CLI::App& app, TCommandRun& run);
void AddSendCommand(CLI::App& app, TCommandRun& run);

}  // namespace tellora::cli
