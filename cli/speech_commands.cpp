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
  bool codes = false;  // the text is a list of allophone codes
  TVoiceOptions voice;
  std::string output;
};

// The sample voice, or nothing after telling why there is none. Samples that did not load are
// named in one line; the voice speaks without them.
std::shared_ptr<const Voice> LoadSampleVoice(const TVoiceOptions& options, TCommandRun& run) {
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

}  // namespace

std::shared_ptr<const Voice> LoadVoice(const TVoiceOptions& options, TCommandRun& run) {
  if (options.name == "smooth") return std::make_shared<const SmoothVoice>(options.smooth);
  return LoadSampleVoice(options, run);
}

void AddVoiceOptions(CLI::App& command, TVoiceOptions& options) {
  command.add_option("--voice", options.name,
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

namespace {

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

// The text of the arguments, or of standard input line by line, to fn, until fn returns false.
template <typename Fn>
void ForEachText(const TSpeechOptions& options, TCommandRun& run, Fn fn) {
  if (!ReadsStandardInput(options)) {
    fn(JoinedText(options));
    return;
  }
  std::string line;
  while (std::getline(run.io.in, line) && fn(line)) {
  }
}

// Appends the codes of a text: translated, or read as a list of codes with --codes. False
// after a usage error.
bool AppendCodes(const TSpeechOptions& options, Translator& translator, const std::string& text,
                 std::vector<Code>& codes, TCommandRun& run) {
  if (!options.codes) {
    TranslateText(translator, text, codes);
    return true;
  }
  const auto list = ReadCodeList(text, run);
  if (list) codes.insert(codes.end(), list->begin(), list->end());
  return list.has_value();
}

// A list of codes in the arguments is checked before the voice and the sound device are sought.
bool CodeArgumentsRead(const TSpeechOptions& options, TCommandRun& run) {
  return !options.codes || ReadsStandardInput(options) || ReadCodeList(JoinedText(options), run);
}

// Loads the voice, opens the sound output, and hands speak a function that plays each code
// sequence it is given to its end. What stops the sound ends the command.
template <typename Speak>
void Play(const TSpeechOptions& options, TCommandRun& run, Speak speak) {
  const auto voice = LoadVoice(options.voice, run);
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

// Each line of text is spoken as it is translated, piece by piece; each list of codes whole.
void Say(const TSpeechOptions& options, TCommandRun& run) {
  if (!CodeArgumentsRead(options, run)) return;
  TStreamSink sink(run.io.err);
  Translator translator(&sink);
  Play(options, run, [&](const Voice& voice, const auto& play) {
    ForEachText(options, run, [&](const std::string& text) {
      if (!options.codes) {
        play(std::make_unique<TPieceRendering>(voice, translator, text));
        return true;
      }
      const auto codes = ReadCodeList(text, run);
      if (codes) play(voice.Start(*codes));
      return codes.has_value();
    });
  });
}

// The sample voice plays its samples end to end; the smooth voice says each allophone apart,
// since joined into one utterance they would run together.
void TestPhonemes(const TSpeechOptions& options, TCommandRun& run) {
  std::vector<Code> all;
  for (int code = 0; code < kAllophoneCount; ++code) all.push_back({static_cast<std::uint8_t>(code), true});
  Play(options, run, [&](const Voice& voice, const auto& play) {
    if (options.voice.name != "smooth") {
      play(voice.Start(all));
      return;
    }
    for (const Code& code : all) play(voice.Start(std::span(&code, 1)));
  });
}

void Wav(const TSpeechOptions& options, TCommandRun& run) {
  if (!CodeArgumentsRead(options, run)) return;
  const auto voice = LoadVoice(options.voice, run);
  if (!voice) return;
  TStreamSink sink(run.io.err);
  Translator translator(&sink);
  std::vector<Code> codes;
  ForEachText(options, run, [&](const std::string& text) { return AppendCodes(options, translator, text, codes, run); });
  if (run.status != 0) return;
  TProgressBar bar(run.io.progressTerminal, kProgressDelay);
  const std::error_code ec = WriteWavFile(options.output, *voice, codes,
                                          [&bar](std::size_t done, std::size_t total) { bar.Update(done, total); });
  if (ec) run.Fail("cannot write " + options.output + ": " + ec.message());
}

void AddTextArgument(CLI::App& command, TSpeechOptions& options) {
  command.add_option("TEXT", options.text, "Text to speak; - or none reads standard input");
  command.add_flag("--codes", options.codes, kCodesHelp);
}

}  // namespace

void AddSpeechCommands(CLI::App& app, TCommandRun& run) {
  auto options = std::make_shared<TSpeechOptions>();

  CLI::App* say = app.add_subcommand("say", "Speak TEXT (or each line of standard input)");
  AddTextArgument(*say, *options);
  AddVoiceOptions(*say, options->voice);
  say->callback([options, &run] { Say(*options, run); });

  CLI::App* wav = app.add_subcommand("wav", "Write the speech of TEXT (or of standard input) "
                                            "to a WAV file");
  wav->add_option("-o,--output", options->output, "The WAV file to write")->required();
  AddTextArgument(*wav, *options);
  AddVoiceOptions(*wav, options->voice);
  wav->callback([options, &run] { Wav(*options, run); });

  CLI::App* test = app.add_subcommand("test-phonemes", "Play all 64 allophones in code order");
  AddVoiceOptions(*test, options->voice);
  test->callback([options, &run] { TestPhonemes(*options, run); });
}

}  // namespace tellora::cli
