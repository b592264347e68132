#pragma once
// The tellora command, runnable in-process: its streams, its sound output and its exit status
// are handed in, so that tests run it as the real program does.

#include <cstdint>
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
#include "text_input.h"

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
  // Standard input is a terminal: a command that reads it says how to end the text.
  bool inputIsTerminal = false;
  // The length of standard input when it is a file, for the progress bar; 0 when not known.
  std::uint64_t inputBytes = 0;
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
  // False, after failing the command, when standard output could not be written.
  bool OutputWritten();
  // The text of the words of the command line joined by blanks, or standard input when there
  // are none or only "-".
  TTextInput Text(const std::vector<std::string>& words);
  // The length of that text, or 0 when it is not known.
  std::uint64_t TextBytes(const std::vector<std::string>& words) const;
  // With --codes (codeList), the list of codes in the arguments is read before anything else is
  // done: false, after a usage error naming the word that is no allophone.
  bool CodeArgumentsRead(const std::vector<std::string>& words, bool codeList);
};

// Adds the command NAME; declareOptions declares its options when, and only if, it is the one
// chosen on the command line.
CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description,
                     std::function<void(CLI::App&)> declareOptions);

// The option that takes a command's text: "TEXT ...", words joined by blanks.
void AddTextArgument(CLI::App& command, std::vector<std::string>& words, const std::string& what);

// --codes, which every command that takes a text has.
void AddCodesFlag(CLI::App& command, bool& codeList);

// --voice, --phonemes, --rate and --pitch.
struct TVoiceOptions {
  std::string name = VoiceKindName(VoiceKind::Samples);  // in any letter case
  std::string phonemes;
  SmoothSettings smooth;
};

void AddVoiceOptions(CLI::App& command, TVoiceOptions& options);
// The voice chosen, or nothing after telling why there is none.
std::shared_ptr<const Voice> LoadVoice(const TVoiceOptions& options, TCommandRun& run);

// How long to wait after each code sent: --delay MS and --pace fixed|allophone.
struct TPacingOptions {
  std::optional<int> delayMs;
  std::optional<std::string> pace;

  bool Given() const { return delayMs || pace; }
};

// helpPrefix begins the options' help texts.
void AddPacingOptions(CLI::App& command, TPacingOptions& options,
                      const std::string& helpPrefix = "");
// The settings with the options given put in their place.
void ApplyPacingOptions(const TPacingOptions& options, TSerialSettings& settings);

void AddHexCommand(CLI::App& app, TCommandRun& run);
void AddSpeechCommands(CLI::App& app, TCommandRun& run);
void AddSendCommand(CLI::App& app, TCommandRun& run);
void AddBoardCommand(CLI::App& app, TCommandRun& run);

}  // namespace tellora::cli
