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
}

void TKlattSynth::SetFilters(const TVoiceFrame& f) {
  FNasalPole.Set(f.nasalPoleHz, kNasalBandwidthHz);
  FNasalZero.Set(f.nasalZeroHz, kNasalBandwidthHz);
  for (int i = 0; i < 5; ++i) FCascade[i].Set(f.formants[i].frequencyHz, f.formants[i].bandwidthHz);
  for (int i = 0; i < 4; ++i)
    FParallel[i].Set(f.formants[i + 1].frequencyHz, f.formants[i + 1].bandwidthHz);
  FParallel[4].Set(kParallelF6.frequencyHz, kParallelF6.bandwidthHz);
  // clang-format off
  const double peakFrequency[5] = {f.formants[1].frequencyHz, f.formants[2].frequencyHz,
                                   f.formants[3].frequencyHz, f.formants[4].frequencyHz,
                                   kParallelF6.frequencyHz};
  // clang-format on
  for (int i = 0; i < 5; ++i) FParallelPeakGain[i] = FParallel[i].GainAt(peakFrequency[i]);
}

void TKlattSynth::SetSources(const TVoiceFrame& f) {
  FF0Hz = f.f0Hz;
  FVoicingGain = f.voicingGain;
  FQuasiSineGain = f.quasiSineGain;
  FAspirationGain = f.aspirationGain;
  FFricationGain = f.fricationGain;
  std::copy(std::begin(f.parallelGains), std::end(f.parallelGains), FParallelGains.begin());
  FBypassGain = f.bypassGain;
}

double TKlattSynth::Step() {
  const double flow = FGlottis.Step(FF0Hz);
  const bool voiced = FVoicingGain > 0.0 || FQuasiSineGain > 0.0;
  // Klatt halves the noise while the glottis is closed, so voiced noise comes in puffs.
  const double puff = voiced && !FGlottis.IsOpen() ? 0.5 : 1.0;
  const double noiseSample = FNoise.Step() * puff;

  double aspirationNoise = noiseSample;
  if (FAspiration == TAspiration::Flat) {
    FDeemphasizedNoise =
        (1.0 - kCascadeEmphasis) * noiseSample + kCascadeEmphasis * FDeemphasizedNoise;
    aspirationNoise = FDeemphasizedNoise;
  }
  double x = FVoicingGain * flow + FQuasiSineGain * FQuasiSine.Step(flow) +
             FAspirationGain * aspirationNoise;
  x = FNasalZero.Step(FNasalPole.Step(x));
  for (TResonator& pole : FHighPoles) x = pole.Step(x);
  for (int i = 4; i >= 0; --i) x = FCascade[i].Step(x);
  const double emphasized = x - kCascadeEmphasis * FPreviousCascade;
  FPreviousCascade = x;

  // Each parallel formant is scaled to unit gain at its peak, so A2..A6 set peak levels;
  // neighbours alternate in sign so that their skirts do not cancel between the peaks.
  const double frication = FFricationGain * noiseSample;
  double parallelSum = FBypassGain * frication;
  for (int i = 0; i < 5; ++i) {
    const double y = FParallel[i].Step(frication) / FParallelPeakGain[i];
    parallelSum += (i % 2 == 0 ? 1.0 : -1.0) * FParallelGains[i] * y;
  }

  const double summed = emphasized + parallelSum;
  const double out = summed - FPrevious;  // radiation from the lips
  FPrevious = summed;
  return out;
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
