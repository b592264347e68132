#include "voices.h"

#include <algorithm>
#include <cmath>

#include "tellora/allophones.hpp"

namespace tellora::speechd {

namespace {

// The volume: every sample scaled by the gain, which the voice itself does not do.
class TScaledRendering final : public Rendering {
 public:
  TScaledRendering(std::unique_ptr<Rendering> inner, double gain)
      : FInner(std::move(inner)), FGain(gain) {}

  PcmFormat Format() const override { return FInner->Format(); }
  std::size_t Render(std::span<std::int16_t> out) override {
    const std::size_t frames = FInner->Render(out);
    for (std::int16_t& sample : out.first(frames * Format().channels)) {
      sample =
          static_cast<std::int16_t>(std::lround(std::clamp(sample * FGain, -32768.0, 32767.0)));
    }
    return frames;
  }
  std::size_t CodesDone() const override { return FInner->CodesDone(); }
  std::size_t CodeCount() const override { return FInner->CodeCount(); }

 private:
  std::unique_ptr<Rendering> FInner;
  double FGain;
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
std::unique_ptr<Rendering> TVoices::Start(const std::string& name, std::span<const Code> codes,
                                          const TVoiceSettings& settings) const {
  std::unique_ptr<Rendering> rendering =
      FSamples && VoiceKindByName(name) == VoiceKind::Samples
          ? FSamples->Start(codes)
          : SmoothVoice(SmoothSettings{settings.rateWpm, settings.pitchHz}).Start(codes);
  if (settings.gain == 1.0) return rendering;
  return std::make_unique<TScaledRendering>(std::move(rendering), settings.gain);
}

}  // namespace tellora::speechd
