// tellora say, wav and test-phonemes.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"
#include "number_option.h"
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
  std::vector<std::string> words;
  bool codes = false;  // the text is a list of allophone codes
  TVoiceOptions voice;
  std::string output;
};

// The voice chosen; samples is the same voice when it speaks with samples, null for the smooth
// voice, which needs none.
struct TChosenVoice {
  std::shared_ptr<const Voice> voice;
  std::shared_ptr<const SampleVoice> samples;
};

// Text whose speech needs a sample that did not load.
class EMissingSample : public std::runtime_error {
 public:
  explicit EMissingSample(int code)
      : std::runtime_error(std::string("the text needs the allophone ") + Allophone(code).name +
                           ", whose sample did not load") {}
};

// The sample voice, or nothing after telling why there is none. Each sample that did not load is
// named with the reason, once; a voice of which none loaded is told in one line.
std::shared_ptr<const SampleVoice> LoadSampleVoice(const TVoiceOptions& options, TCommandRun& run) {
  const std::string folder = FindPhonemeFolder(options.phonemes);
  std::error_code ec;
  if (!options.phonemes.empty() && !std::filesystem::is_directory(folder, ec)) {
    run.Fail("no phonemes folder at " + folder);
    return nullptr;
  }
  if (folder.empty()) {
    run.Fail("cannot find the voice: none of " + PhonemeFolderCandidates() +
             " is a folder; name one with --phonemes DIR or in TELLORA_PHONEMES");
    return nullptr;
  }
  auto voice = std::make_shared<const SampleVoice>(SampleVoice::Load(folder));
  const auto& failures = voice->Failures();
  if (!voice->Usable()) {
    run.Fail("no sample of the voice in " + folder + " could be loaded (" + failures.front().path +
             ": " + failures.front().reason + ", and " + std::to_string(failures.size() - 1) +
             " more)");
    return nullptr;
  }
  for (const SampleFailure& failure : failures)
    run.io.err << "tellora: " << failure.path << ": " << failure.reason << '\n';
  return voice;
}

// The voice chosen, or no voice after telling why there is none.
TChosenVoice ChooseVoice(const TVoiceOptions& options, TCommandRun& run) {
  if (VoiceKindByName(options.name) == VoiceKind::Smooth)
    return {std::make_shared<const SmoothVoice>(options.smooth), nullptr};
  auto samples = LoadSampleVoice(options, run);
  return {samples, samples};
}

void CheckSamples(const TChosenVoice& voice, std::span<const Code> codes) {
  if (!voice.samples) return;
  for (const Code& code : codes)
    if (!voice.samples->HasSample(code.allophone)) throw EMissingSample(code.allophone);
}

// The codes of the text piece by piece, each checked against the voice before it is rendered.
CodeSource PiecesFor(TTextCodes& pieces, const TChosenVoice& voice,
                     const std::function<void()>& onPiece = {}) {
  return [&pieces, &voice, onPiece](std::vector<Code>& codes) {
    bool endsLine = false;
    if (!pieces.Next(codes, endsLine)) return false;
    CheckSamples(voice, codes);
    if (onPiece) onPiece();
    return true;
  };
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

// Opens the sound output and hands speak a function that plays a rendering to its end. What
// stops the sound ends the command.
template <typename Speak>
void Play(const Voice& voice, TCommandRun& run, Speak speak) {
  const auto output = OpenOutput(voice, run);
  if (!output) return;
  Player player(*output);
  const auto play = [&](std::unique_ptr<Rendering> rendering) {
    player.Play(std::move(rendering));
    player.Wait();
  };
  try {
    speak(play);
  } catch (const AudioOutputError& error) {
    run.Fail(error.what());
  } catch (const EMissingSample& missing) {
    run.Fail(missing.what());
  } catch (const CodeListError& error) {
    run.UsageError(error.what());
  }
}

// Plays while the next piece is read and translated, so that the sound starts after the first.
void Say(const TSpeechOptions& options, TCommandRun& run) {
  if (!run.CodeArgumentsRead(options.words, options.codes)) return;
  const TChosenVoice voice = ChooseVoice(options.voice, run);
  if (!voice.voice) return;
  TStreamSink sink(run.io.err);
  Translator translator(&sink);
  TTextInput text = run.Text(options.words);
  TTextCodes pieces(text, translator, options.codes);
  Play(*voice.voice, run,
       [&](const auto& play) { play(RenderPieces(*voice.voice, PiecesFor(pieces, voice))); });
}

void TestPhonemes(const TSpeechOptions& options, TCommandRun& run) {
  const TChosenVoice voice = ChooseVoice(options.voice, run);
  if (!voice.voice) return;
  std::vector<Code> all;
  for (int code = 0; code < kAllophoneCount; ++code)
    all.push_back({static_cast<std::uint8_t>(code)});
  try {
    CheckSamples(voice, all);
  } catch (const EMissingSample& missing) {
    run.Fail(missing.what());
    return;
  }
  Play(*voice.voice, run, [&](const auto& play) { play(RenderTestPhonemes(*voice.voice)); });
}

// Standard output ("-") cannot go back to mend the header, so its codes are held whole.
void WriteToStandardOutput(const TChosenVoice& voice, TTextCodes& pieces, TCommandRun& run) {
  const CodeSource source = PiecesFor(pieces, voice);
  std::vector<Code> all, piece;
  while (source(piece)) {
    all.insert(all.end(), piece.begin(), piece.end());
    piece.clear();
  }
  const std::error_code ec = WriteWav(run.io.out, *voice.voice, all);
  if (ec) run.Fail("cannot write the speech to standard output: " + ec.message());
}

void Wav(const TSpeechOptions& options, TCommandRun& run) {
  if (!run.CodeArgumentsRead(options.words, options.codes)) return;
  const TChosenVoice voice = ChooseVoice(options.voice, run);
  if (!voice.voice) return;
  TStreamSink sink(run.io.err);
  Translator translator(&sink);
  TTextInput text = run.Text(options.words);
  TTextCodes pieces(text, translator, options.codes);
  try {
    if (options.output == "-") {
      WriteToStandardOutput(voice, pieces, run);
      return;
    }
    TProgressBar bar(run.io.progressTerminal, kProgressDelay);
    const std::uint64_t total = run.TextBytes(options.words);
    const auto progress = [&] { bar.Update(text.BytesRead(), total); };
    const std::error_code ec =
        WriteWavFile(options.output, *voice.voice, PiecesFor(pieces, voice, progress));
    if (ec) run.Fail("cannot write " + options.output + ": " + ec.message());
  } catch (const EMissingSample& missing) {
    run.Fail(missing.what() + std::string("; nothing was written"));
  } catch (const CodeListError& error) {
    run.UsageError(error.what());
  }
}

}  // namespace

std::shared_ptr<const Voice> LoadVoice(const TVoiceOptions& options, TCommandRun& run) {
  return ChooseVoice(options, run).voice;
}

void AddVoiceOptions(CLI::App& command, TVoiceOptions& options) {
  command
      .add_option("--voice", options.name,
                  "samples (the default): one sample per allophone, as the chip speaks; smooth: "
                  "the same codes synthesized with transitions, rhythm and intonation")
      ->type_name("VOICE")
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
            if (VoiceKindByName(name)) return "";
            return "'" + name + "' is not a voice: " + VoiceKindName(VoiceKind::Samples) + " or " +
                   VoiceKindName(VoiceKind::Smooth);
          },
          ""));
  command
      .add_option("--phonemes", options.phonemes,
                  "Folder of the 64 sample files (default: ./phonemes, $TELLORA_PHONEMES, the "
                  "voice of the build or of the installation); the smooth voice needs none")
      ->type_name("DIR");
  command
      .add_option("--rate", options.smooth.rateWpm,
                  "Words a minute of the smooth voice, 80 to 350 (default 170); the sample voice "
                  "ignores it")
      ->type_name("WPM")
      ->check(NumberIn(SmoothSettings::kMinRateWpm, SmoothSettings::kMaxRateWpm,
                       "a rate of the smooth voice: 80 to 350 words a minute"));
  command
      .add_option("--pitch", options.smooth.pitchHz,
                  "Base pitch of the smooth voice in Hz, 60 to 300 (default 110); the sample voice "
                  "ignores it")
      ->type_name("HZ")
      ->check(NumberIn(SmoothSettings::kMinPitchHz, SmoothSettings::kMaxPitchHz,
                       "a base pitch of the smooth voice: 60 to 300 Hz"));
}

void AddSpeechCommands(CLI::App& app, TCommandRun& run) {
  auto options = std::make_shared<TSpeechOptions>();

  CLI::App* say = AddCommand(app, "say", "Speak TEXT (or each line of standard input)",
                             [options](CLI::App& command) {
                               AddTextArgument(command, options->words, "Text to speak");
                               AddCodesFlag(command, options->codes);
                               AddVoiceOptions(command, options->voice);
                             });
  say->callback([options, &run] { Say(*options, run); });

  CLI::App* wav =
      AddCommand(app, "wav", "Write the speech of TEXT (or of standard input) to a WAV file",
                 [options](CLI::App& command) {
                   command
                       .add_option("-o,--output", options->output,
                                   "The WAV file to write; - writes it to standard output")
                       ->required()
                       ->type_name("FILE")
                       ->check(CLI::Validator(
                           [](std::string& name) {
                             return name.empty() ? "the name of the file is empty" : "";
                           },
                           ""));
                   AddTextArgument(command, options->words, "Text to speak");
                   AddCodesFlag(command, options->codes);
                   AddVoiceOptions(command, options->voice);
                 });
  wav->callback([options, &run] { Wav(*options, run); });

  CLI::App* test =
      AddCommand(app, "test-phonemes", "Play all 64 allophones in code order",
                 [options](CLI::App& command) { AddVoiceOptions(command, options->voice); });
  test->callback([options, &run] { TestPhonemes(*options, run); });
}

}  // namespace tellora::cli
