#pragma once
// The tellora command, runnable in-process: its streams, its sound output and its exit status
// are handed in, so that tests run it as the real program does.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "serial_settings.h"
#include "tellora/codes.hpp"
#include "tellora/player.hpp"
#include "tellora/translator.hpp"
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

// The text a command takes: the words of the command line, a file, or standard input.
struct TTextOptions {
  std::vector<std::string> words;
  std::string file;    // -f FILE: "-" for standard input; empty when not given
  bool codes = false;  // --codes: a list of allophone codes, not English
  bool ssml = false;   // --ssml: English marked up in SSML
};

// Whether the text comes from standard input: no words or only "-", or the file "-".
bool ReadsStandardInput(const TTextOptions& text);

// The state a command works with while it runs.
struct TCommandRun {
  explicit TCommandRun(TCommandIo& io) : io(io) {}

  TCommandIo& io;
  int status = 0;
  // The command that runs ("say"), for the pointer to its help.
  std::string command;
  // Declares the options of each command, by name, for the help of `tellora help COMMAND`.
  std::map<std::string, std::function<void()>> declareOptions;

  // Says what failed in one line on the error stream, and fails the command.
  void Fail(const std::string& message);
  // The same for what the user asked wrongly: the command exits with status 2.
  void UsageError(const std::string& message);
  // A usage error of the command line, pointing at the command's help.
  void OptionError(const std::string& message);
  // Says something the user may want to know, in one line on the error stream; the command goes
  // on.
  void Note(const std::string& message);
  // False, after failing the command, when standard output could not be written.
  bool OutputWritten();
  // The text of the command: the words of the command line joined by blanks, the file, or
  // standard input when there are no words or only "-" (or the file is "-"). SSML is read
  // whole, and its text handed on. Nothing, after failing the command, when the file cannot be
  // read.
  std::optional<TTextInput> Text(const TTextOptions& text);
  // The length of that text (of SSML, once read, the length of its text), or 0 when it is not
  // known.
  std::uint64_t TextBytes(const TTextOptions& text) const;
  // The arguments of the text, checked before anything else is done: false, after a usage
  // error, when the text is given twice, as codes and as SSML, or with --codes when a word of it
  // is no allophone.
  bool TextArgumentsRead(const TTextOptions& text);

 private:
  std::unique_ptr<std::istream> FTextFile;
  std::unique_ptr<std::istream> FSsmlText;  // the text of the SSML read
  std::uint64_t FSsmlBytes = 0;

  std::optional<TTextInput> Source(const TTextOptions& text);
};

// Adds the command NAME; declareOptions declares its options when, and only if, it is the one
// chosen on the command line or the one whose help is asked for.
CLI::App* AddCommand(CLI::App& app, TCommandRun& run, const std::string& name,
                     const std::string& description, std::function<void(CLI::App&)> declareOptions);

// TEXT ..., -f FILE, --codes and, for the commands that speak (ssml), --ssml. what says what the
// text is for: "Text to speak".
void AddTextOptions(CLI::App& command, TTextOptions& options, const std::string& what,
                    bool ssml = false);

// --pronounce and --words, which every command that translates English has.
struct TPronunciationOptions {
  std::string pronounce = "rules";  // or "dictionary"
  std::string wordsFile;
};

void AddPronunciationOptions(CLI::App& command, TPronunciationOptions& options);
// Sets the translator up as the options say, with the user's words of --words, $TELLORA_WORDS
// and words.txt beside the options file; each line of theirs that cannot be read is told on the
// error stream. False, after failing the command, when the dictionary or a words file cannot be
// read.
bool SetUpPronunciation(const TPronunciationOptions& options, Translator& translator,
                        TCommandRun& run);

// --voice, --phonemes, --rate, --pitch and --volume.
struct TVoiceOptions {
  std::string name = VoiceKindName(VoiceKind::Samples);  // in any letter case
  std::string phonemes;
  std::optional<double> rateWpm, pitchHz;  // of the smooth voice
  double volumePercent = 100.0;

  SmoothSettings Smooth() const;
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
void AddVoicesCommand(CLI::App& app, TCommandRun& run);
void AddSpeechCommands(CLI::App& app, TCommandRun& run);
void AddSendCommand(CLI::App& app, TCommandRun& run);
void AddBoardCommand(CLI::App& app, TCommandRun& run);

}  // namespace tellora::cli
