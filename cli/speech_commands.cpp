// tellora say, wav and test-phonemes.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "piece_rendering.h"
#include "progress_bar.h"
#include "stream_sink.h"
#include "tellora/allophones.hpp"
#include "tellora/player.hpp"
#include "tellora/render.hpp"
#include "tellora/translator.hpp"
#include "tellora/voice.hpp"

namespace tellora::cli {

namespace {

// A render that runs longer than this shows its progress.
constexpr std::chrono::seconds kProgressDelay{2};

struct TSpeechOptions {
  std::vector<std::string> text;
  std::string voice = "samples";
  std::string phonemes;
  SmoothSettings smooth;
  std::string output;
};

// The sample voice, or nothing after telling why there is none. Samples that did not load are
// named in one line; the voice speaks without them.
std::shared_ptr<const Voice> LoadSampleVoice(const TSpeechOptions& options, TCommandRun& run) {
  const std::string folder = FindPhonemeFolder(options.phonemes);
  std::error_code ec;
  if (!options.phonemes.empty() && !std::filesystem::is_directory(folder, ec)) {
    run.Fail("no phonemes folder at " + folder);
    return nullptr;
  }
  if (folder.empty()) {
    run.Fail("cannot find the voice: none of " + PhonemeFolderCandidates() +
             " is a folder; name one with --phonemes DIR");
    return nullptr;
  }
  auto voice = std::make_shared<const SampleVoice>(SampleVoice::Load(folder));
  if (const auto& failures = voice->Failures(); !failures.empty()) {
    run.io.err << "tellora: " << failures.size()
               << " of the 64 samples could not be loaded and stay silent; " << failures.front().path
               << ": " << failures.front().reason << '\n';
  }
  return voice;
}

// The voice chosen, or nothing after telling why there is none.
std::shared_ptr<const Voice> LoadVoice(const TSpeechOptions& options, TCommandRun& run) {
  if (options.voice == "smooth") return std::make_shared<const SmoothVoice>(options.smooth);
  return LoadSampleVoice(options, run);
}

// The output opened for the voice, or nothing after telling why there is none.
std::unique_ptr<AudioOutput> OpenOutput(const Voice& voice, TCommandRun& run) {
  try {
    std::unique_ptr<AudioOutput> output = run.io.openSoundOutput();
    output->Open(voice.Format());
    return output;
  } catch (const AudioOutputError& error) {
    run.Fail(std::string("no audio device (") + error.what() +
             "); write the speech to a file instead: tellora wav -o FILE TEXT");
    return nullptr;
  }
}

bool ReadsStandardInput(const TSpeechOptions& options) {
  return options.text.empty() || (options.text.size() == 1 && options.text[0] == "-");
}

std::string JoinedText(const TSpeechOptions& options) {
  std::string text;
  for (const std::string& word : options.text) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Standard input is read in blocks of this size at most, so that a line of any length is spoken
// with bounded memory.
constexpr std::size_t kInputBlockBytes = 64 * 1024;

// Each line of in to fn; a line longer than a block in parts, each cut after its last blank.
template <typename Fn>
void ForEachLinePart(std::istream& in, Fn fn) {
  std::vector<char> block(kInputBlockBytes + 1);
  std::string part;
  for (;;) {
    in.getline(block.data(), static_cast<std::streamsize>(block.size()));
    if (in.bad()) break;
    const auto count = static_cast<std::size_t>(in.gcount());
    const bool blockFull = in.fail() && !in.eof();
    const bool lineEnded = !in.fail() && !in.eof();  // the newline was read, and counted
    if (count == 0 && !blockFull) break;
    part.append(block.data(), lineEnded ? count - 1 : count);
    if (!blockFull) {
      fn(part);
      part.clear();
      if (in.eof()) break;
      continue;
    }
    in.clear();
    const std::size_t blank = part.rfind(' ');
    const std::size_t cut = blank == std::string::npos ? part.size() : blank + 1;
    fn(part.substr(0, cut));
    part.erase(0, cut);
  }
}

// The text of the arguments, or of standard input line by line, to fn.
template <typename Fn>
void ForEachText(const TSpeechOptions& options, TCommandRun& run, Fn fn) {
  if (!ReadsStandardInput(options)) {
    fn(JoinedText(options));
    return;
  }
  ForEachLinePart(run.io.in, fn);
}

// Loads the voice, opens the sound output, and hands speak a function that plays each code
// sequence it is given to its end. What stops the sound ends the command.
template <typename Speak>
void Play(const TSpeechOptions& options, TCommandRun& run, Speak speak) {
  const auto voice = LoadVoice(options, run);
  if (!voice) return;
  const auto output = OpenOutput(*voice, run);
  if (!output) return;
  Player player(*output);
  const auto play = [&](std::unique_ptr<Rendering> rendering) {
    player.Play(std::move(rendering));
    player.Wait();
  };
  try {
    speak(*voice, play);
  } catch (const AudioOutputError& error) {
    run.Fail(error.what());
  }
}

// Each line is spoken as it is translated, piece by piece.
void Say(const TSpeechOptions& options, TCommandRun& run) {
  TStreamSink sink(run.io.err);
  Translator translator(&sink);
  Play(options, run, [&](const Voice& voice, const auto& play) {
    ForEachText(options, run, [&](const std::string& text) {
      play(std::make_unique<TPieceRendering>(voice, translator, text));
    });
  });
}

// The sample voice plays its samples end to end; the smooth voice says each allophone apart,
// since joined into one utterance they would run together.
void TestPhonemes(const TSpeechOptions& options, TCommandRun& run) {
  std::vector<Code> all;
  for (int code = 0; code < kAllophoneCount; ++code) all.push_back({static_cast<std::uint8_t>(code), true});
  Play(options, run, [&](const Voice& voice, const auto& play) {
    if (options.voice != "smooth") {
      play(voice.Start(all));
      return;
    }
    for (const Code& code : all) play(voice.Start(std::span(&code, 1)));
  });
}

void Wav(const TSpeechOptions& options, TCommandRun& run) {
  const auto voice = LoadVoice(options, run);
  if (!voice) return;
  TStreamSink sink(run.io.err);
  Translator translator(&sink);
  std::vector<Code> codes;
  ForEachText(options, run, [&](const std::string& text) { TranslateText(translator, text, codes); });
  TProgressBar bar(run.io.progressTerminal, kProgressDelay);
  const std::error_code ec = WriteWavFile(options.output, *voice, codes,
                                          [&bar](std::size_t done, std::size_t total) { bar.Update(done, total); });
  if (ec) run.Fail("cannot write " + options.output + ": " + ec.message());
}

void AddVoiceOptions(CLI::App& command, TSpeechOptions& options) {
  command.add_option("--voice", options.voice,
                     "samples (the default): one sample per allophone, as the chip speaks; smooth: "
                     "the same codes synthesized with transitions, rhythm and intonation")
      ->check(CLI::IsMember({"samples", "smooth"}));
  command.add_option("--phonemes", options.phonemes,
                     "Folder of the 64 sample files (default: ./phonemes, then "
                     "$TELLORA_PHONEMES, then the installed voice); the smooth voice needs none");
  command.add_option("--rate", options.smooth.rateWpm,
                     "Words a minute of the smooth voice, 80 to 350 (default 170); the sample voice "
                     "ignores it")
      ->check(CLI::Range(SmoothSettings::kMinRateWpm, SmoothSettings::kMaxRateWpm));
  command.add_option("--pitch", options.smooth.pitchHz,
                     "Base pitch of the smooth voice in Hz, 60 to 300 (default 110); the sample voice "
                     "ignores it")
      ->check(CLI::Range(SmoothSettings::kMinPitchHz, SmoothSettings::kMaxPitchHz));
}

void AddTextArgument(CLI::App& command, TSpeechOptions& options) {
  command.add_option("TEXT", options.text, "Text to speak; - or none reads standard input");
}

}  // namespace

void AddSpeechCommands(CLI::App& app, TCommandRun& run) {
  auto options = std::make_shared<TSpeechOptions>();

  CLI::App* say = app.add_subcommand("say", "Speak TEXT (or each line of standard input)");
  AddTextArgument(*say, *options);
  AddVoiceOptions(*say, *options);
  say->callback([options, &run] { Say(*options, run); });

  CLI::App* wav = app.add_subcommand("wav", "Write the speech of TEXT (or of standard input) "
                                            "to a WAV file");
  wav->add_option("-o,--output", options->output, "The WAV file to write")->required();
  AddTextArgument(*wav, *options);
  AddVoiceOptions(*wav, *options);
  wav->callback([options, &run] { Wav(*options, run); });

  CLI::App* test = app.add_subcommand("test-phonemes", "Play all 64 allophones in code order");
  AddVoiceOptions(*test, *options);
  test->callback([options, &run] { TestPhonemes(*options, run); });
}

}  // namespace tellora::cli
