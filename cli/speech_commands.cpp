// tellora say, wav and test-phonemes.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"
#include "option_checks.h"
#include "progress_bar.h"
#include "speech/names.h"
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
  TTextOptions text;
  TVoiceOptions voice;
  TPronunciationOptions pronunciation;
  std::string output;
  bool show = false;   // say: print the allophones' names as they are spoken
  bool quiet = false;  // say: no sound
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

// The voice chosen at the volume asked for, or no voice after telling why there is none.
TChosenVoice ChooseVoice(const TVoiceOptions& options, TCommandRun& run) {
  TChosenVoice chosen;
  if (VoiceKindByName(options.name) == VoiceKind::Smooth) {
    chosen.voice = std::make_shared<const SmoothVoice>(options.Smooth());
  } else {
    if (options.rateWpm || options.pitchHz) {
      run.Note(
          "--rate and --pitch are for the smooth voice (-v smooth); the sample voice speaks at "
          "the pace and pitch of its samples");
    }
    chosen.samples = LoadSampleVoice(options, run);
    chosen.voice = chosen.samples;
  }
  if (chosen.voice && options.volumePercent != 100.0)
    chosen.voice = std::make_shared<const ScaledVoice>(chosen.voice, options.volumePercent / 100.0);
  return chosen;
}

void CheckSamples(const TChosenVoice& voice, std::span<const Code> codes) {
  if (!voice.samples) return;
  for (const Code& code : codes)
    if (!voice.samples->HasSample(code.allophone)) throw EMissingSample(code.allophone);
}

// The allophones' names, a line to each line of text, printed piece by piece.
class TNamesShown {
 public:
  explicit TNamesShown(std::ostream& out) : FOut(out) {}
  void Show(std::span<const Code> codes, bool endsLine) {
    if (!codes.empty()) {
      FOut << (FLineStarted ? " " : "") << NameList(codes);
      FLineStarted = true;
    }
    if (endsLine) {
      FOut << '\n';
      FLineStarted = false;
    }
    FOut.flush();
  }

 private:
  std::ostream& FOut;
  bool FLineStarted = false;
};

// The codes of the text piece by piece, each checked against the voice before it is rendered;
// onPiece sees each piece as it is taken.
CodeSource PiecesFor(
    TTextCodes& pieces, const TChosenVoice& voice,
    const std::function<void(std::span<const Code>, bool endsLine)>& onPiece = {}) {
  return [&pieces, &voice, onPiece](std::vector<Code>& codes) {
    bool endsLine = false;
    if (!pieces.Next(codes, endsLine)) return false;
    CheckSamples(voice, codes);
    if (onPiece) onPiece(codes, endsLine);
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

// With -q, only the names are shown; nothing is spoken and no voice is needed.
void ShowOnly(TTextCodes& pieces, bool show, TCommandRun& run) {
  TNamesShown names(run.io.out);
  std::vector<Code> codes;
  bool endsLine = false;
  try {
    while (pieces.Next(codes, endsLine)) {
      if (show) names.Show(codes, endsLine);
      if (!run.OutputWritten()) return;
    }
  } catch (const CodeListError& error) {
    run.UsageError(error.what());
  }
}

// Plays while the next piece is read and translated, so that the sound starts after the first.
void Say(const TSpeechOptions& options, TCommandRun& run) {
  if (!run.TextArgumentsRead(options.text)) return;
  TStreamSink sink(run.io.err);
  Translator translator(&sink);
  if (!options.text.codes && !SetUpPronunciation(options.pronunciation, translator, run)) return;
  TChosenVoice voice;
  if (!options.quiet) {
    voice = ChooseVoice(options.voice, run);
    if (!voice.voice) return;
  }
  std::optional<TTextInput> text = run.Text(options.text);
  if (!text) return;
  TTextCodes pieces(*text, translator, options.text.codes);
  if (options.quiet) {
    ShowOnly(pieces, options.show, run);
    return;
  }
  TNamesShown names(run.io.out);
  std::function<void(std::span<const Code>, bool)> show;
  if (options.show)
    show = [&](std::span<const Code> codes, bool endsLine) { names.Show(codes, endsLine); };
  Play(*voice.voice, run,
       [&](const auto& play) { play(RenderPieces(*voice.voice, PiecesFor(pieces, voice, show))); });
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

// "36 h 12 min", "4 min 10 s".
std::string SpokenLength(std::uint64_t frames, const PcmFormat& format) {
  const std::uint64_t seconds = frames / std::max<std::uint32_t>(format.rateHz, 1);
  if (seconds >= 3600) {
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds / 60 % 60) + " min";
  }
  return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
}

std::uint64_t BytesPerFrame(const Voice& voice) { return 2ull * voice.Format().channels; }

// What to say when the speech does not fit in a WAV file: how long it is, when that is known.
std::string TooLongMessage(const Voice& voice, std::optional<std::uint64_t> frames) {
  const std::string most = SpokenLength(kMostWavDataBytes / BytesPerFrame(voice), voice.Format()) +
                           " that a WAV file of this voice holds (4 GiB)";
  return (frames ? "the speech of this text lasts " + SpokenLength(*frames, voice.Format()) +
                       ", longer than the " + most
                 : "the speech of this text is longer than the " + most) +
         "; write the text in parts, a file for each (split -l 1000 FILE part-), or hear it "
         "with tellora say";
}

// The length of the whole text's speech, from a first reading of it by translator, whose
// diagnostics go to sink, when the text can be read twice (words, a file, standard input that is
// a file); nothing when it cannot.
std::optional<std::uint64_t> SpeechFrames(const TSpeechOptions& options, const Voice& voice,
                                          Translator& translator, DiagnosticSink& sink,
                                          TCommandRun& run) {
  const bool fromInput = ReadsStandardInput(options.text);
  std::streampos start;
  if (fromInput) {
    if (run.io.inputIsTerminal || (start = run.io.in.tellg()) == std::streampos(-1)) {
      run.io.in.clear();
      return std::nullopt;
    }
  }
  // Whatever the text has to say is said when it is read again.
  std::ostringstream ignored;
  TCommandIo quietIo{run.io.in, ignored, ignored, {}};
  TCommandRun first{quietIo};
  std::optional<TTextInput> text = first.Text(options.text);
  if (!text) return std::nullopt;
  TStreamSink quiet(ignored);
  translator.SetDiagnosticSink(&quiet);
  TTextCodes pieces(*text, translator, options.text.codes);
  std::uint64_t frames = 0;
  std::vector<Code> codes;
  bool endsLine = false;
  try {
    while (pieces.Next(codes, endsLine)) frames += voice.FrameCount(codes);
  } catch (const CodeListError&) {
    frames = 0;
  }
  translator.SetDiagnosticSink(&sink);
  if (fromInput) {
    run.io.in.clear();
    run.io.in.seekg(start);
  }
  return frames;
}

// Says so when the name does not say WAV: the file is a WAV file all the same.
void NoteWavName(const std::string& path, TCommandRun& run) {
  if (path == "-") return;
  const std::string extension = std::filesystem::path(path).extension().string();
  if (EqualIgnoringCase(extension, ".wav")) return;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return;
  run.Note(path + " will hold WAV sound, whatever its name says: tellora writes no other kind");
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
  if (ec == std::errc::value_too_large) {
    run.Fail(TooLongMessage(*voice.voice, std::nullopt));
  } else if (ec) {
    run.Fail("cannot write the speech to standard output: " + ec.message());
  }
}

void Wav(const TSpeechOptions& options, TCommandRun& run) {
  if (!run.TextArgumentsRead(options.text)) return;
  TStreamSink sink(run.io.err);
  Translator translator(&sink);
  if (!options.text.codes && !SetUpPronunciation(options.pronunciation, translator, run)) return;
  const TChosenVoice voice = ChooseVoice(options.voice, run);
  if (!voice.voice) return;
  if (const std::optional<std::uint64_t> frames =
          SpeechFrames(options, *voice.voice, translator, sink, run);
      frames && *frames * BytesPerFrame(*voice.voice) > kMostWavDataBytes) {
    run.Fail(TooLongMessage(*voice.voice, *frames));
    return;
  }
  NoteWavName(options.output, run);
  std::optional<TTextInput> text = run.Text(options.text);
  if (!text) return;
  TTextCodes pieces(*text, translator, options.text.codes);
  try {
    if (options.output == "-") {
      WriteToStandardOutput(voice, pieces, run);
      return;
    }
    TProgressBar bar(run.io.progressTerminal, kProgressDelay);
    const std::uint64_t total = run.TextBytes(options.text);
    const auto progress = [&](std::span<const Code>, bool) {
      bar.Update(text->BytesRead(), total);
    };
    const std::error_code ec =
        WriteWavFile(options.output, *voice.voice, PiecesFor(pieces, voice, progress));
    if (ec == std::errc::value_too_large) {
      run.Fail(TooLongMessage(*voice.voice, std::nullopt) + "; nothing was written");
    } else if (ec) {
      run.Fail("cannot write " + options.output + ": " + ec.message());
    }
  } catch (const EMissingSample& missing) {
    run.Fail(missing.what() + std::string("; nothing was written"));
  } catch (const CodeListError& error) {
    run.UsageError(error.what());
  }
}

}  // namespace

SmoothSettings TVoiceOptions::Smooth() const {
  SmoothSettings settings;
  if (rateWpm) settings.rateWpm = *rateWpm;
  if (pitchHz) settings.pitchHz = *pitchHz;
  return settings;
}

std::shared_ptr<const Voice> LoadVoice(const TVoiceOptions& options, TCommandRun& run) {
  return ChooseVoice(options, run).voice;
}

void AddVoiceOptions(CLI::App& command, TVoiceOptions& options) {
  command
      .add_option("-v,--voice", options.name,
                  "samples (the default): one sample per allophone, as the chip speaks; smooth: "
                  "the same codes synthesized with transitions, rhythm and intonation (tellora "
                  "voices lists them)")
      ->type_name("VOICE")
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
            if (VoiceKindByName(name)) return "";
            std::vector<std::string> names;
            for (const VoiceKind kind : kVoiceKinds) names.emplace_back(VoiceKindName(kind));
            const std::string nearest = NearestName(name, names);
            return "'" + name + "' is not a voice" +
                   (nearest.empty() ? ": " + Listed(names) : "; did you mean '" + nearest + "'?");
          },
          ""));
  command
      .add_option("--phonemes", options.phonemes,
                  "Folder of the 64 sample files (default: ./phonemes, $TELLORA_PHONEMES, the "
                  "voice of the build or of the installation); the smooth voice needs none")
      ->type_name("DIR");
  command
      .add_option("-s,--rate", options.rateWpm,
                  "Words a minute of the smooth voice, 80 to 350 (default 170)")
      ->type_name("WPM")
      ->check(NumberIn(SmoothSettings::kMinRateWpm, SmoothSettings::kMaxRateWpm,
                       "a rate of the smooth voice: 80 to 350 words a minute"));
  command
      .add_option("--pitch", options.pitchHz,
                  "Base pitch of the smooth voice in Hz, 60 to 300 (default 110)")
      ->type_name("HZ")
      ->check(NumberIn(SmoothSettings::kMinPitchHz, SmoothSettings::kMaxPitchHz,
                       "a base pitch of the smooth voice: 60 to 300 Hz"));
  command
      .add_option("-a,--volume", options.volumePercent,
                  "Loudness in per cent of the voice's own, 0 to 200 (default 100)")
      ->type_name("PERCENT")
      ->check(NumberIn(0.0, 200.0, "a volume: 0 to 200 per cent"));
}

void AddSpeechCommands(CLI::App& app, TCommandRun& run) {
  auto options = std::make_shared<TSpeechOptions>();

  CLI::App* say = AddCommand(
      app, run, "say", "Speak TEXT (or each line of standard input)", [options](CLI::App& command) {
        AddTextOptions(command, options->text, "Text to speak", true);
        AddPronunciationOptions(command, options->pronunciation);
        AddVoiceOptions(command, options->voice);
        command.add_flag("-x,--show", options->show,
                         "Print the allophones' names on standard output as they are spoken, a "
                         "line to each line of text");
        command.add_flag("-q,--quiet", options->quiet, "Speak nothing (for --show)");
      });
  say->callback([options, &run] { Say(*options, run); });

  CLI::App* wav = AddCommand(
      app, run, "wav", "Write the speech of TEXT (or of standard input) to the WAV file -o FILE",
      [options](CLI::App& command) {
        command
            .add_option("-o,-w,--output", options->output,
                        "The WAV file to write (required); - writes it to standard output")
            ->required()
            ->type_name("FILE")
            ->check(CLI::Validator(
                [](std::string& name) {
                  return name.empty() ? "the name of the file is empty" : "";
                },
                ""));
        AddTextOptions(command, options->text, "Text to speak", true);
        AddPronunciationOptions(command, options->pronunciation);
        AddVoiceOptions(command, options->voice);
      });
  wav->callback([options, &run] { Wav(*options, run); });

  CLI::App* test =
      AddCommand(app, run, "test-phonemes", "Play all 64 allophones in code order",
                 [options](CLI::App& command) { AddVoiceOptions(command, options->voice); });
  test->callback([options, &run] { TestPhonemes(*options, run); });
}

}  // namespace tellora::cli
