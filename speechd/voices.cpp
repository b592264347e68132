#include "voices.h"

#include "tellora/allophones.hpp"
#include "tellora/render.hpp"

namespace tellora::speechd {

namespace {

// At most this many codes are planned at once: a longer message is cut after the last pause of
// its punctuation within them, else before the last word that begins within them.
constexpr std::size_t kPieceCodes = 1024;

std::size_t PieceLength(std::span<const Code> codes) {
  if (codes.size() <= kPieceCodes) return codes.size();
  for (std::size_t end = kPieceCodes; end > kPieceCodes / 2; --end)
    if (codes[end - 1].pause != 0 && codes[end].pause == 0) return end;
  for (std::size_t end = kPieceCodes; end > 0; --end)
    if (codes[end].wordStart) return end;
  return kPieceCodes;
}

// The codes of a message spoken one piece after another, as one rendering. Each piece is cut
// where it would be cut from all the codes at once: one code past a piece is read first.
class TPiecewiseRendering final : public Rendering {
 public:
  TPiecewiseRendering(std::shared_ptr<const Voice> voice, CodeSource codes)
      : FVoice(std::move(voice)),
        FCodes(std::move(codes)),
        FPieces(RenderPieces(*FVoice, [this](std::vector<Code>& piece) { return Next(piece); })) {}

  PcmFormat Format() const override { return FPieces->Format(); }
  std::size_t Render(std::span<std::int16_t> out) override { return FPieces->Render(out); }
  std::size_t CodesDone() const override { return FPieces->CodesDone(); }
  std::size_t CodeCount() const override { return FPieces->CodeCount(); }

 private:
  std::shared_ptr<const Voice> FVoice;
  CodeSource FCodes;
  std::vector<Code> FAhead;  // read and in no piece yet
  std::vector<Code> FStretch;
  bool FEnded = false;
  std::unique_ptr<Rendering> FPieces;

  bool Next(std::vector<Code>& piece) {
    while (!FEnded && FAhead.size() <= kPieceCodes) {
      FEnded = !FCodes(FStretch);
      if (!FEnded) FAhead.insert(FAhead.end(), FStretch.begin(), FStretch.end());
    }
    if (FAhead.empty()) return false;
    const auto end = FAhead.begin() + static_cast<std::ptrdiff_t>(PieceLength(FAhead));
    piece.assign(FAhead.begin(), end);
    FAhead.erase(FAhead.begin(), end);
    return true;
  }
};

}  // namespace

TVoices TVoices::Load(const std::string& folder) {
  TVoices voices;
  voices.FDescription = VoiceKindName(VoiceKind::Smooth);
  const std::string found = FindPhonemeFolder(folder);
  if (found.empty()) {
    voices.FProblems.push_back("no sample voice: none of " + PhonemeFolderCandidates() + " exists");
    return voices;
  }
  SampleVoice samples = SampleVoice::Load(found);
  const std::vector<SampleFailure>& failures = samples.Failures();
  if (failures.size() == static_cast<std::size_t>(kAllophoneCount)) {
    voices.FProblems.push_back("no sample voice in " + found + ": " + failures.front().reason);
    return voices;
  }
  for (const SampleFailure& failure : failures) {
    voices.FProblems.push_back("silent: " + failure.path + ": " + failure.reason);
  }
  voices.FDescription +=
      std::string(", and ") + VoiceKindName(VoiceKind::Samples) + " from " + found;
  voices.FSamples = std::move(samples);
  return voices;
}

std::vector<std::string> TVoices::Names() const {
  if (!FSamples) return {VoiceKindName(VoiceKind::Smooth)};
  return {VoiceKindName(VoiceKind::Smooth), VoiceKindName(VoiceKind::Samples)};
}

// The smooth voice takes rate and pitch, the samples have one of each; both take the volume.
std::unique_ptr<Rendering> TVoices::Start(const std::string& name, CodeSource codes,
                                          const TVoiceSettings& settings) const {
  std::shared_ptr<const Voice> voice;
  if (FSamples && VoiceKindByName(name) == VoiceKind::Samples) {
    voice = std::make_shared<SampleVoice>(*FSamples);
  } else {
    voice = std::make_shared<SmoothVoice>(SmoothSettings{settings.rateWpm, settings.pitchHz});
  }
  std::unique_ptr<Rendering> rendering =
      std::make_unique<TPiecewiseRendering>(std::move(voice), std::move(codes));
  return ScaledRendering(std::move(rendering), settings.gain);
}

}  // namespace tellora::speechd
