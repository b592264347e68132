#include "voices.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tellora/allophones.hpp"

namespace tellora::speechd {

namespace {

constexpr const char* kSampleVoiceName = "samples";

// The volume: every sample scaled by the gain, which the voice itself does not do.
class TScaledRendering final : public Rendering {
 public:
  TScaledRendering(std::unique_ptr<Rendering> inner, double gain) : FInner(std::move(inner)), FGain(gain) {}

  PcmFormat Format() const override { return FInner->Format(); }
  std::size_t Render(std::span<std::int16_t> out) override {
    const std::size_t frames = FInner->Render(out);
    for (std::int16_t& sample : out.first(frames * Format().channels)) {
      sample = static_cast<std::int16_t>(std::lround(std::clamp(sample * FGain, -32768.0, 32767.0)));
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
  const std::string found = FindPhonemeFolder(folder);
  if (found.empty()) throw std::runtime_error("no voice: none of " + PhonemeFolderCandidates() + " exists");
  TVoices voices;
  voices.FSamples = SampleVoice::Load(found);
  const std::vector<SampleFailure>& failures = voices.FSamples.Failures();
  if (failures.size() == static_cast<std::size_t>(kAllophoneCount)) {
    throw std::runtime_error("no voice in " + found + ": " + failures.front().reason);
  }
  voices.FDescription = std::string(kSampleVoiceName) + " from " + found;
  for (const SampleFailure& failure : failures) {
    voices.FProblems.push_back("silent: " + failure.path + ": " + failure.reason);
  }
  return voices;
}

std::vector<std::string> TVoices::Names() { return {kSampleVoiceName}; }

// The sample voice has one rate and one pitch; of the settings it takes the volume.
std::unique_ptr<Rendering> TVoices::Start(const std::string&, std::span<const Code> codes,
                                          const TVoiceSettings& settings) const {
  std::unique_ptr<Rendering> rendering = FSamples.Start(codes);
  if (settings.gain == 1.0) return rendering;
  return std::make_unique<TScaledRendering>(std::move(rendering), settings.gain);
}

}  // namespace tellora::speechd
