#pragma once
// The tellora command, runnable in-process: its streams, its sound output and its exit status
// are handed in, so that tests run it as the real program does.

#include <cstdio>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "serial_settings.h"
#include "tellora/codes.hpp"
#include "tellora/player.hpp"
#include "tellora/voice.hpp"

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
  // The same for what the user asked wrongly: the command exits with status 2.
  void UsageError(const std::string& message);
};

// --voice, --phonemes, --rate and --pitch.
struct TVoiceOptions {
  std::string name = "samples";  // or "smooth"
  std::string phonemes;
  SmoothSettings smooth;
};

void AddVoiceOptions(CLI::App& command, TVoiceOptions& options);
// The voice chosen, or nothing after telling why there is none.
std::shared_ptr<const Voice> LoadVoice(const TVoiceOptions& options, TCommandRun& run);

// The help of --codes, which every command that takes a text has.
inline constexpr const char* kCodesHelp =
    "TEXT is a list of allophone codes, not English: names (HH1 EH LL AX OW PA4), hex as tellora "
    "hex prints it (0x1B, 0x07) or decimal, separated by blanks or commas";

// The codes of a list written by hand (--codes), or nothing after a usage error that names the
// word that is no allophone.
std::optional<std::vector<Code>> ReadCodeList(const std::string& text, TCommandRun& run);

// How long to wait after each code sent: --delay MS and --pace fixed|allophone.
struct TPacingOptions {
  std::optional<int> delayMs;
  std::optional<std::string> pace;

  bool Given() const { return delayMs || pace; }
};

// helpPrefix begins the options' help texts.
void AddPacingOptions(CLI::App& command, TPacingOptions& options, const std::string& helpPrefix = "");
// The settings with the options given put in their place.
void ApplyPacingOptions(const TPacingOptions& options, TSerialSettings& settings);

void AddHexCommand(CLI::App& app, TCommandRun& run);
void AddSpeechCommands(CLI::App& app, TCommandRun& run);
void AddSendCommand(CLI::App& app, TCommandRun& run);
void AddBoardCommand(CLI::App& app, TCommandRun& run);

}  // namespace tellora::cli
