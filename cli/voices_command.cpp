// tellora voices: each voice, what it is, how it may be set, and where it was found.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "commands.h"
#include "help_format.h"
#include "tellora/allophones.hpp"
#include "tellora/voice.hpp"

namespace tellora::cli {

namespace {

// Width of the name field, also handed to Wrapped for the text beside it, so the two must change
// together.
constexpr std::size_t kNameColumn = 9;

// The cast drops the fraction, so 180.9 gives "180"; std::to_string on the double itself would
// print six decimals.
std::string Number(double value) { return std::to_string(static_cast<long>(value)); }

// Where the sample voice is, and how much of it loads; or why there is none.
std::string SampleVoiceFound(const std::string& chosen) {
  const std::string folder = FindPhonemeFolder(chosen);
  std::error_code ec;
  // Tested before is_directory, which is false for an empty path too and would lead to a message
  // naming no folder.
  if (folder.empty()) {
    return "Not found: none of " + PhonemeFolderCandidates() +
           " is a folder; name one with --phonemes DIR or in TELLORA_PHONEMES.";
  }
  // The overload taking ec does not throw. ec is not read, because a folder that cannot be
  // examined is reported like one that is absent.
  if (!std::filesystem::is_directory(folder, ec)) return "Not found: no folder at " + folder + ".";
  const SampleVoice voice = SampleVoice::Load(folder);
  const std::vector<SampleFailure>& failures = voice.Failures();
  // front() needs a non-empty list, so this branch relies on an unusable voice having recorded at
  // least one failure.
  if (!voice.Usable()) {
    return "Not usable: no sample in " + folder + " loads (" + failures.front().path + ": " +
           failures.front().reason + ").";
  }
  // The loaded count is found by subtraction: 3 failures read as "61 of the 64 samples load". This
  // holds as long as each failure stands for one sample.
  std::string found = "Found in " + folder + ": " +
                      std::to_string(kAllophoneCount - failures.size()) + " of the " +
                      std::to_string(kAllophoneCount) + " samples load, at " +
                      std::to_string(voice.Format().rateHz) + " Hz";
  if (!failures.empty()) found += " (tellora test-phonemes names the others)";
  return found + ".";
}

std::string Description(VoiceKind kind, const std::string& phonemes) {
  using S = SmoothSettings;
  switch (kind) {
    case VoiceKind::Samples:
      return "One sample per allophone, played end to end as the chip speaks; the default. It "
             "has one rate and one pitch, those of its samples.\n" +
             SampleVoiceFound(phonemes);
    case VoiceKind::Smooth:
      return "The same codes synthesized as one utterance, with transitions, rhythm and "
             "intonation. Rate " +
             Number(S::kMinRateWpm) + " to " + Number(S::kMaxRateWpm) + " words a minute (" +
             Number(S::kDefaultRateWpm) + " unless given), pitch " + Number(S::kMinPitchHz) +
             " to " + Number(S::kMaxPitchHz) + " Hz (" + Number(S::kDefaultPitchHz) +
             ").\nBuilt in: it needs no files.";
  }
  // Reached only by a value that matches no case; without it, control would run off the end of a
  // function that must return a string.
  return {};
}

}  // namespace

void AddVoicesCommand(CLI::App& app, TCommandRun& run) {
  // The option is bound to this string and the callback reads it after this function has returned.
  // The callback's copy of the pointer keeps the string alive; run is captured by reference and
  // must outlive the command.
  auto phonemes = std::make_shared<std::string>();
  CLI::App* voices = AddCommand(
      app, run, "voices",
      "List the voices: what each is, its rate and pitch, and where the sample voice was found",
      [phonemes](CLI::App& command) {
        command
            .add_option("--phonemes", *phonemes,
                        "Look for the sample voice in DIR instead of the folders searched by "
                        "default")
            ->type_name("DIR");
      });
  voices->callback([phonemes, &run] {
    for (const VoiceKind kind : kVoiceKinds) {
      std::string name = VoiceKindName(kind);
      // resize pads a short name but also cuts a long one, so a name needs fewer than 9 characters
      // to stay whole and keep a blank after it.
      name.resize(kNameColumn, ' ');
      run.io.out << name << Wrapped(Description(kind, *phonemes), kNameColumn) << '\n';
    }
  });
}

}  // namespace tellora::cli
