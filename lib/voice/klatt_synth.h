#pragma once
// A cascade/parallel formant synthesizer after Klatt (1980). Voicing and aspiration excite the
// cascade (nasal pole and zero, F5 down to F1, and fixed higher poles that carry the band above
// 4 kHz, which Klatt's 10 kHz synthesizer left out); frication excites the parallel formants F2 to
// F6 and the bypass, so that each noise peak has a level of its own. The sum goes through the
// radiation characteristic.
//
// The synthesizer keeps its state from sample to sample: its glottal source, noise and filters
// run on for as long as the object lives, so a phrase can be made in pieces of any size.

#include <array>
#include <cstdint>
#include <vector>

#include "voice/glottal_source.h"
#include "voice/noise_source.h"
#include "voice/resonator.h"
#include "voice/voice_frame.h"

namespace tellora::voice {

class TKlattSynth {
 public:
  static constexpr double kNasalBandwidthHz = 100.0;
  static constexpr TFormant kCascadeHighPoles[3] = {
      {4950.0, 300.0}, {6000.0, 350.0}, {7000.0, 400.0}};
  static constexpr TFormant kParallelF6 = {6500.0, 1000.0};
  // The cascade's ten poles fall off faster above 4 kHz than a natural voice does; a first-order
  // emphasis y = x - k x[n-1] on the cascade output lifts 5 kHz by about 11 dB against 500 Hz.
  static constexpr double kCascadeEmphasis = 0.7;
  static constexpr double kQuasiSineBandwidthHz = 200.0;

  // How aspiration meets the emphasis, which is there to lift the glottal pulses' falling
  // spectrum. Noise is flat already: emphasized, h and the aspiration of p and k take the bright
  // hiss of s and t.
  enum class TAspiration { Emphasized, Flat };

  TKlattSynth(double sampleRateHz, std::uint32_t seed,
              TAspiration aspiration = TAspiration::Emphasized);

  // Sets the filters (formants, nasal pole and zero, parallel peaks) from a frame. Computing
  // them costs far more than a sample, so a caller may set them once per short block.
  void SetFilters(const TVoiceFrame& frame);
  // Sets the pitch and the source and parallel gains from a frame: cheap, once per sample.
  void SetSources(const TVoiceFrame& frame);
  // The next output sample with the filters and sources set last.
  double Step();

  // Renders sampleCount samples from frames spaced kFrameMs apart, setting everything at every
  // sample, with a synthesizer of this one's rate and seed started afresh; past the last frame the
  // last one holds. Output is in arbitrary units; the caller sets the level. Where asked, the
  // index of every sample at which a glottal pulse begins (the glottis opens) is added to
  // pulseStarts.
  std::vector<double> Render(const std::vector<TVoiceFrame>& frames, int sampleCount,
                             std::vector<int>* pulseStarts = nullptr) const;

 private:
  double FSampleRateHz;
  std::uint32_t FSeed;
  TAspiration FAspiration;

  TGlottalSource FGlottis;
  TNoiseSource FNoise;
  TResonator FQuasiSine;
  TResonator FNasalPole;
  TAntiResonator FNasalZero;
  std::array<TResonator, 3> FHighPoles;
  std::array<TResonator, 5> FCascade;
  std::array<TResonator, 5> FParallel;        // F2 to F6
  std::array<double, 5> FParallelPeakGain{};  // each parallel formant's gain at its own peak
  double FPrevious = 0.0;
  double FPreviousCascade = 0.0;
  double FDeemphasizedNoise = 0.0;  // TAspiration::Flat: the noise through the emphasis's inverse

  // What SetSources set.
  struct TSources {
    double f0Hz = 120.0;
    double voicingGain = 0.0, quasiSineGain = 0.0, aspirationGain = 0.0, fricationGain = 0.0;
    std::array<double, 5> parallelGains{};
    double bypassGain = 0.0;
  } FSources;
};

// Inline, so that a caller's loop over samples runs without a call per sample.
inline double TKlattSynth::Step() {
  const TSources& s = FSources;
  const double flow = FGlottis.Step(s.f0Hz);
  const bool voiced = s.voicingGain > 0.0 || s.quasiSineGain > 0.0;
  // Klatt halves the noise while the glottis is closed, so voiced noise comes in puffs.
  const double puff = voiced && !FGlottis.IsOpen() ? 0.5 : 1.0;
  const double noiseSample = FNoise.Step() * puff;

  double aspirationNoise = noiseSample;
  if (FAspiration == TAspiration::Flat) {
    FDeemphasizedNoise =
        (1.0 - kCascadeEmphasis) * noiseSample + kCascadeEmphasis * FDeemphasizedNoise;
    aspirationNoise = FDeemphasizedNoise;
  }
  double x = s.voicingGain * flow + s.quasiSineGain * FQuasiSine.Step(flow) +
             s.aspirationGain * aspirationNoise;
  x = FNasalZero.Step(FNasalPole.Step(x));
  for (TResonator& pole : FHighPoles) x = pole.Step(x);
  for (int i = 4; i >= 0; --i) x = FCascade[i].Step(x);
  const double emphasized = x - kCascadeEmphasis * FPreviousCascade;
  FPreviousCascade = x;

  // Each parallel formant is scaled to unit gain at its peak, so A2..A6 set peak levels;
  // neighbours alternate in sign so that their skirts do not cancel between the peaks.
  const double frication = s.fricationGain * noiseSample;
  double parallelSum = s.bypassGain * frication;
  for (int i = 0; i < 5; ++i) {
    const double y = FParallel[i].Step(frication) / FParallelPeakGain[i];
    parallelSum += (i % 2 == 0 ? 1.0 : -1.0) * s.parallelGains[i] * y;
  }

  const double summed = emphasized + parallelSum;
  const double out = summed - FPrevious;  // radiation from the lips
  FPrevious = summed;
  return out;
}

}  // namespace tellora::voice
