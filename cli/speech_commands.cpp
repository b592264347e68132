// tellora say, wav and test-phonemes.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "progress_bar.h"
#include "sdl_audio_library.h"
#include "sp0256emulator.h"
#include "speech/sample_files.h"
#include "text_bytes.h"
#include "text_pieces.h"

namespace tellora::cli {

namespace {

// A render that runs longer than this shows its progress.
constexpr std::chrono::seconds kProgressDelay{2};

struct TSpeechOptions {
  std::vector<std::string> text;
  std::string phonemes;
  std::string output;
};

using TCodes = std::vector<unsigned char>;  // NUL-terminated once complete

void Fail(const std::string& message) {
  std::cerr << "tellora: " << message << '\n';
  gExitStatus = 1;
}

// The voice's folder, or empty after telling why there is none.
std::string VoiceFolder(const TSpeechOptions& options) {
  const std::string folder = FindPhonemeFolder(options.phonemes);
  std::error_code ec;
  if (!options.phonemes.empty() && !std::filesystem::is_directory(folder, ec)) {
    Fail("no phonemes folder at " + folder);
    return {};
  }
  if (folder.empty()) {
    Fail("cannot find the voice: none of " + PhonemeFolderCandidates() +
         " is a folder; name one with --phonemes DIR");
  }
  return folder;
}

bool ReadsStandardInput(const TSpeechOptions& options) {
  return options.text.empty() || (options.text.size() == 1 && options.text[0] == "-");
}

std::string JoinedText(const TSpeechOptions& options) {
  std::string text;
  for (const std::string& word : options.text) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Each piece of a line goes through the engine's code string on its own, so none is cut short.
void AppendCodes(TSP0256Emulator& engine, const std::string& line, TCodes& codes) {
  for (const std::string& piece : SplitLine(ToEngineBytes(line))) {
    engine.Translate(piece.c_str());
    for (const unsigned char* p = engine.GetCodes(); *p != 0; ++p) codes.push_back(*p);
  }
}

void SpeakLine(TSP0256Emulator& engine, const std::string& line) {
  TCodes codes;
  AppendCodes(engine, line, codes);
  codes.push_back(0);
  engine.Speak(codes.data());
}

// True when the output is open; otherwise tells why not.
bool HasOutput(const TSdlAudioLibrary& audio) {
  if (audio.HasOutput()) return true;
  Fail("no audio device (" + audio.InitError() +
       "); write the speech to a file instead: tellora wav -o FILE TEXT");
  return false;
}

void Say(const TSpeechOptions& options) {
  const std::string folder = VoiceFolder(options);
  if (folder.empty()) return;
  TSdlAudioLibrary audio;
  TSP0256Emulator engine(&audio, folder);
  if (!HasOutput(audio)) return;
  if (!ReadsStandardInput(options)) {
    SpeakLine(engine, JoinedText(options));
    return;
  }
  std::string line;
  while (std::getline(std::cin, line)) SpeakLine(engine, line);
}

void TestPhonemes(const TSpeechOptions& options) {
  const std::string folder = VoiceFolder(options);
  if (folder.empty()) return;
  TSdlAudioLibrary audio;
  TSP0256Emulator engine(&audio, folder);
  if (!HasOutput(audio)) return;
  engine.TestPhonemes();
}

void Wav(const TSpeechOptions& options) {
  const std::string folder = VoiceFolder(options);
  if (folder.empty()) return;
  TSdlAudioLibrary audio(TSdlAudioLibrary::TMode::DecodeOnly);
  TSP0256Emulator engine(&audio, folder);
  TCodes codes;
  if (ReadsStandardInput(options)) {
    std::string line;
    while (std::getline(std::cin, line)) AppendCodes(engine, line, codes);
  } else {
    AppendCodes(engine, JoinedText(options), codes);
  }
  codes.push_back(0);
  TProgressBar bar(::isatty(STDERR_FILENO) ? stderr : nullptr, kProgressDelay);
  const std::error_code ec =
      engine.RenderWav(options.output.c_str(), codes.data(),
                       [&bar](std::size_t done, std::size_t total) { bar.Update(done, total); });
  if (ec) Fail("cannot write " + options.output + ": " + ec.message());
}

void AddVoiceOption(CLI::App& command, TSpeechOptions& options) {
  command.add_option("--phonemes", options.phonemes,
                     "Folder of the 64 sample files (default: ./phonemes, then "
                     "$TELLORA_PHONEMES, then the installed voice)");
}

void AddTextArgument(CLI::App& command, TSpeechOptions& options) {
  command.add_option("TEXT", options.text, "Text to speak; - or none reads standard input");
}

}  // namespace

void AddSpeechCommands(CLI::App& app) {
  auto options = std::make_shared<TSpeechOptions>();

  CLI::App* say = app.add_subcommand("say", "Speak TEXT (or each line of standard input)");
  AddTextArgument(*say, *options);
  AddVoiceOption(*say, *options);
  say->callback([options] { Say(*options); });

  CLI::App* wav = app.add_subcommand("wav", "Write the speech of TEXT (or of standard input) "
                                            "to a WAV file");
  wav->add_option("-o,--output", options->output, "The WAV file to write")->required();
  AddTextArgument(*wav, *options);
  AddVoiceOption(*wav, *options);
  wav->callback([options] { Wav(*options); });

  CLI::App* test = app.add_subcommand("test-phonemes", "Play all 64 allophones in code order");
  AddVoiceOption(*test, *options);
  test->callback([options] { TestPhonemes(*options); });
}

}  // namespace tellora::cli
