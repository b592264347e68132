#pragma once
// A cascade/parallel formant synthesizer after Klatt (1980). Voicing and aspiration excite the
// cascade (nasal pole and zero, F5 down to F1, and fixed higher poles that carry the band above
// 4 kHz, which Klatt's 10 kHz synthesizer left out); frication excites the parallel formants F2 to
// F6 and the bypass, so that each noise peak has a level of its own. The sum goes through the
// radiation characteristic.
//
// The synthesizer keeps its state from sample to sample: its glottal source, noise and filters
// run on for as long as the object lives, so a phrase can be made in pieces of any size.
//
// It runs sample by sample (Step), or a block at a time (RenderBlock) for callers that set the
// filters once per block: the sections are then laid out side by side for the processor's vector
// unit, each working on the sample that the one before it finished a step earlier, so that a
// step's sections no longer wait for each other. The samples are the same bit for bit; they come
// out kLatency samples late.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "voice/glottal_source.h"
#include "voice/noise_source.h"
#include "voice/resonator.h"
#include "voice/voice_frame.h"

namespace tellora::voice {

class TKlattSynth {
 public:
  static constexpr double kNasalBandwidthHz = 100.0;
  static constexpr TFormant kParallelF6 = {6500.0, 1000.0};
  static constexpr double kQuasiSineBandwidthHz = 200.0;

  // How aspiration meets the emphasis, which is there to lift the glottal pulses' falling
  // spectrum. Noise is flat already: emphasized, h and the aspiration of p and k take the bright
  // hiss of s and t.
  enum class TAspiration { Emphasized, Flat };

  // What sets a voice's source apart from another's.
  struct TStyle {
    TGlottalShape glottis;
    // A first-order emphasis y = x - k x[n-1] on the cascade output; 0.7 lifts 5 kHz by about
    // 11 dB against 500 Hz.
    double emphasis = 0.0;
    TAspiration aspiration = TAspiration::Emphasized;
    // The noise's share while the glottis is closed, in voiced sounds: noise comes in puffs.
    double closedPhaseNoise = 0.5;
    // Fixed poles above F5 carry the band above 4 kHz, which Klatt's 10 kHz synthesizer left out.
    std::span<const TFormant> highPoles;
  };
  // The samples' style: Klatt's regular source with 1 % jitter, and an emphasis, since the
  // cascade's ten poles fall off faster above 4 kHz than a natural voice does.
  static constexpr TFormant kSampleHighPoles[] = {
      {4950.0, 300.0}, {6000.0, 350.0}, {7000.0, 400.0}};
  static constexpr TStyle kSampleStyle = {{}, 0.7, TAspiration::Emphasized, 0.5, kSampleHighPoles};
  static constexpr std::size_t kMostHighPoles = 4;

  TKlattSynth(double sampleRateHz, std::uint32_t seed, const TStyle& style = kSampleStyle);

  // Sets the filters (formants, nasal pole and zero, parallel peaks) from a frame. Computing
  // them costs far more than a sample, so a caller may set them once per short block.
  void SetFilters(const TVoiceFrame& frame);
  // Sets the pitch and the source and parallel gains from a frame: cheap, once per sample.
  void SetSources(const TVoiceFrame& frame);
  // The next output sample with the filters and sources set last.
  double Step();

  // The vector units that RenderBlock can use; every one gives the same samples.
  enum class TVectorUnit { Portable, Avx2, Avx512 };
  static TVectorUnit BestVectorUnit();
  // The samples that RenderBlock gives before the first sample of the sound: 0.
  static constexpr int kLatency = 11;
  // Sets the filters from start and runs the next out.size() samples with the sources moving in
  // a straight line from start's to end's (a share i / out.size() of the way at sample i, as
  // InterpolateSources puts it), as Step would after SetFilters and SetSources; out is filled
  // with the output of kLatency samples before. A block has at most kMostBlockSamples and at
  // least kLatency samples, unless its filters are those of the block before. A synthesizer
  // runs by Step or by RenderBlock.
  static constexpr std::size_t kMostBlockSamples = 64;
  void RenderBlock(const TVoiceFrame& start, const TVoiceFrame& end, std::span<double> out,
                   TVectorUnit unit = BestVectorUnit());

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
  TStyle FStyle;
  std::size_t FHighPoleCount;  // of the style's, at most kMostHighPoles
  double FTiltCos;             // cos w of the tilt's 3 kHz

  TGlottalSource FGlottis;
  TNoiseSource FNoise;
  TResonator FQuasiSine;
  TResonator FNasalPole;
  TAntiResonator FNasalZero;
  std::array<TResonator, kMostHighPoles> FHighPoles;
  std::array<TResonator, 5> FCascade;
  std::array<TResonator, 5> FParallel;        // F2 to F6
  std::array<double, 5> FParallelPeakGain{};  // each parallel formant's gain at its own peak
  double FPrevious = 0.0;
  double FPreviousCascade = 0.0;
  double FDeemphasizedNoise = 0.0;  // TAspiration::Flat: the noise through the emphasis's inverse
  double FTiltDb = 0.0;             // the frame's extra tilt of the voicing: a one-pole low-pass
  double FTiltCoefficient = 0.0;
  double FTiltedFlow = 0.0;
  double FNoiseCornerHz = 0.0;  // the frame's low-pass of the noise, two poles
  double FNoiseCoefficient = 0.0;
  double FNoiseLowPassed[2] = {};

  // What SetSources set.
  struct TSources {
    double f0Hz = 120.0;
    double voicingGain = 0.0, quasiSineGain = 0.0, aspirationGain = 0.0, fricationGain = 0.0;
    std::array<double, 5> parallelGains{};
    double bypassGain = 0.0;
  } FSources;

  // What excites the filters at one sample.
  struct TExcitation {
    double flow;        // the glottal flow, for the quasi-sine
    double voicing;     // the flow tilted, for the cascade
    double aspiration;  // noise for the cascade
    double frication;   // noise for the parallel branch
  };
  TExcitation Excite(const TSources& s);
  static double CascadeInput(const TSources& s, const TExcitation& e, double quasiSine) {
    return s.voicingGain * e.voicing + s.quasiSineGain * quasiSine +
           s.aspirationGain * e.aspiration;
  }
  // Each parallel formant is scaled to unit gain at its peak, so A2..A6 set peak levels;
  // neighbours alternate in sign so that their skirts do not cancel between the peaks.
  static constexpr double kParallelSign[5] = {1.0, -1.0, 1.0, -1.0, 1.0};
  // The cascade and parallel branches summed, through the emphasis and the radiation.
  double Output(double cascade, double parallelSum);

  // RenderBlock's layout: the sections of the cascade in a row of lanes (the quasi-sine, the
  // nasal pole and zero, kMostHighPoles high poles, F5 to F1), lane k working on the sample k
  // steps behind lane 0 (a lane without a pole passes its input on), and the parallel F2 to F5
  // (and F6, in vectors of eight), all on the current sample.
  static constexpr int kLanes = 12;
  static_assert(kLanes == 3 + kMostHighPoles + 5 && kLatency == kLanes - 1);
  // The lanes are kept in whole vectors of the widest unit: the lanes past kLanes (a, b and c
  // 0) and past the parallel F2 to F6 (peak gain 1) give 0.
  static constexpr int kPaddedLanes = 16, kParallelPadded = 8;
  struct alignas(64) TLanes {
    // Coefficients y = a x + b s1 + c s2 of the block and of the block before, which the lanes
    // still working on its samples use; for the nasal zero s1 and s2 are its past inputs.
    double a[kPaddedLanes], b[kPaddedLanes], c[kPaddedLanes];
    double aBefore[kPaddedLanes], bBefore[kPaddedLanes], cBefore[kPaddedLanes];
    double s1[kPaddedLanes], s2[kPaddedLanes], y[kPaddedLanes];  // y: the last step's outputs
    double cascadeInput = 0.0;                                   // for lane 1, from the last step
    // The parallel F2 to F6.
    double pa[kParallelPadded], pb[kParallelPadded], pc[kParallelPadded];
    double peakGain[kParallelPadded], ps1[kParallelPadded], ps2[kParallelPadded];
    double parallelTail[kLatency];  // the parallel branch's last samples, oldest first
    std::uint64_t step = 0;         // steps run
  } FLanes{};
  void LoadLanes();
  // RenderBlock's loop in vectors of kWidth lanes, compiled once for each vector unit by
  // TLaneRunner.
  template <int kWidth>
  void RunLanes(const TVoiceFrame& start, const TVoiceFrame& end, std::span<double> out);
  friend struct TLaneRunner;
};

inline TKlattSynth::TExcitation TKlattSynth::Excite(const TSources& s) {
  const double flow = FGlottis.Step(s.f0Hz);
  const bool voiced = s.voicingGain > 0.0 || s.quasiSineGain > 0.0;
  // Klatt lessens the noise while the glottis is closed, so voiced noise comes in puffs.
  const double puff = voiced && !FGlottis.IsOpen() ? FStyle.closedPhaseNoise : 1.0;
  const double noise = FNoise.Step() * puff;

  // Without a corner the low-pass passes the noise as it is.
  const double a = FNoiseCoefficient;
  FNoiseLowPassed[0] = (1.0 - a) * noise + a * FNoiseLowPassed[0];
  FNoiseLowPassed[1] = (1.0 - a) * FNoiseLowPassed[0] + a * FNoiseLowPassed[1];
  const double noiseSample = FNoiseLowPassed[1];
  double aspirationNoise = noiseSample;
  if (FStyle.aspiration == TAspiration::Flat && FStyle.emphasis > 0.0) {
    FDeemphasizedNoise =
        (1.0 - FStyle.emphasis) * noiseSample + FStyle.emphasis * FDeemphasizedNoise;
    aspirationNoise = FDeemphasizedNoise;
  }
  // Without tilt the low-pass passes the flow as it is, and keeps up with it for when tilt comes.
  FTiltedFlow = (1.0 - FTiltCoefficient) * flow + FTiltCoefficient * FTiltedFlow;
  return {flow, FTiltedFlow, aspirationNoise, s.fricationGain * noiseSample};
}

inline double TKlattSynth::Output(double cascade, double parallelSum) {
  const double emphasized = cascade - FStyle.emphasis * FPreviousCascade;
  FPreviousCascade = cascade;
  const double summed = emphasized + parallelSum;
  const double out = summed - FPrevious;  // radiation from the lips
  FPrevious = summed;
  return out;
}

// Inline, so that a caller's loop over samples runs without a call per sample.
inline double TKlattSynth::Step() {
  const TSources& s = FSources;
  const TExcitation e = Excite(s);
  double x = CascadeInput(s, e, FQuasiSine.Step(e.flow));
  x = FNasalZero.Step(FNasalPole.Step(x));
  for (std::size_t i = 0; i < FHighPoleCount; ++i) x = FHighPoles[i].Step(x);
  for (int i = 4; i >= 0; --i) x = FCascade[i].Step(x);

  double parallelSum = s.bypassGain * e.frication;
  for (int i = 0; i < 5; ++i) {
    const double y = FParallel[i].Step(e.frication) / FParallelPeakGain[i];
    parallelSum += kParallelSign[i] * s.parallelGains[i] * y;
  }
  return Output(x, parallelSum);
}

}  // namespace tellora::voice
