#include "voice/klatt_synth.h"

#include <algorithm>

namespace tellora::voice {

TKlattSynth::TKlattSynth(double sampleRateHz, std::uint32_t seed, TAspiration aspiration)
    : FSampleRateHz(sampleRateHz),
      FSeed(seed),
      FAspiration(aspiration),
      FGlottis(sampleRateHz, seed * 2654435761u + 1u),
      FNoise(seed),
      FQuasiSine(sampleRateHz),
      FNasalPole(sampleRateHz),
      FNasalZero(sampleRateHz),
      FHighPoles{TResonator(sampleRateHz), TResonator(sampleRateHz), TResonator(sampleRateHz)},
      FCascade{TResonator(sampleRateHz), TResonator(sampleRateHz), TResonator(sampleRateHz),
               TResonator(sampleRateHz), TResonator(sampleRateHz)},
      FParallel(FCascade) {
  FQuasiSine.Set(0.0, kQuasiSineBandwidthHz);
  for (int i = 0; i < 3; ++i)
    FHighPoles[i].Set(kCascadeHighPoles[i].frequencyHz, kCascadeHighPoles[i].bandwidthHz);
  FParallel[4].Set(kParallelF6.frequencyHz, kParallelF6.bandwidthHz);
  FParallelPeakGain[4] = FParallel[4].GainAt(kParallelF6.frequencyHz);
}

void TKlattSynth::SetFilters(const TVoiceFrame& f) {
  FNasalPole.Set(f.nasalPoleHz, kNasalBandwidthHz);
  FNasalZero.Set(f.nasalZeroHz, kNasalBandwidthHz);
  FCascade[0].Set(f.formants[0].frequencyHz, f.formants[0].bandwidthHz);
  // F2 to F5 of the parallel branch are the cascade's.
  for (int i = 1; i < 5; ++i) {
    if (!FCascade[i].Set(f.formants[i].frequencyHz, f.formants[i].bandwidthHz)) continue;
    FParallel[i - 1].SetLike(FCascade[i]);
    FParallelPeakGain[i - 1] = FParallel[i - 1].GainAt(f.formants[i].frequencyHz);
  }
}

void TKlattSynth::SetSources(const TVoiceFrame& f) {
  FSources.f0Hz = f.f0Hz;
  FSources.voicingGain = f.voicingGain;
  FSources.quasiSineGain = f.quasiSineGain;
  FSources.aspirationGain = f.aspirationGain;
  FSources.fricationGain = f.fricationGain;
  std::copy(std::begin(f.parallelGains), std::end(f.parallelGains), FSources.parallelGains.begin());
  FSources.bypassGain = f.bypassGain;
}

std::vector<double> TKlattSynth::Render(const std::vector<TVoiceFrame>& frames, int sampleCount,
                                        std::vector<int>* pulseStarts) const {
  std::vector<double> out(static_cast<size_t>(std::max(sampleCount, 0)), 0.0);
  if (frames.empty()) return out;

  TKlattSynth synth(FSampleRateHz, FSeed, FAspiration);
  const double samplesPerFrame = kFrameMs * FSampleRateHz / 1000.0;
  const size_t lastFrame = frames.size() - 1;
  for (size_t n = 0; n < out.size(); ++n) {
    const double position = static_cast<double>(n) / samplesPerFrame;
    const size_t k = std::min(static_cast<size_t>(position), lastFrame);
    const TVoiceFrame f =
        k == lastFrame ? frames[k] : Interpolate(frames[k], frames[k + 1], position - k);
    synth.SetFilters(f);
    synth.SetSources(f);
    const bool wasOpen = synth.FGlottis.IsOpen();
    out[n] = synth.Step();
    if (pulseStarts && !wasOpen && synth.FGlottis.IsOpen())
      pulseStarts->push_back(static_cast<int>(n));
  }
  return out;
}

}  // namespace tellora::voice
