/*
 * Prepares the formant synthesizer's coefficients from voice frames and renders whole sequences of
 * frames offline. A frame passes through SetFilters, which works out tilt, noise and parallel peak
 * values again only when their inputs change, and through SetSources, which stores the gains that
 * Step reads. For block rendering, LoadLanes copies the filters' coefficients into the lanes, so
 * it has to run after SetFilters. The lanes keep past samples of their own, apart from the filter
 * objects that Step runs, which is why one synthesizer cannot switch between the two ways.
 */
#include "voice/klatt_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tellora::voice {

namespace {

// The coefficient a of the low-pass y = (1 - a) x + a y[n-1] that lies tiltDb under its gain at
// 0 Hz at 3 kHz (Klatt & Klatt 1990's TL): the smaller root of
// (1 - g) a^2 - 2 (1 - g cos w) a + (1 - g) = 0, with g the power ratio and c = cos w.
double TiltCoefficient(double tiltDb, double c) {
  const double g = std::pow(10.0, -tiltDb / 10.0);
  const double b = 1.0 - g * c;
  // The two roots multiply to 1, so the smaller lies below 1 and the low-pass stays stable. tiltDb
  // must be above 0: at 0, g is 1 and this becomes 0 / 0.
  return (b - std::sqrt(b * b - (1.0 - g) * (1.0 - g))) / (1.0 - g);
}

}  // namespace

// The jitter's seed always differs from the noise's: an odd multiplier keeps the seed's parity and
// the 1 added flips it, also when the product wraps. FStyle holds only a span of the high poles,
// so their array must outlive the synthesizer.
TKlattSynth::TKlattSynth(double sampleRateHz, std::uint32_t seed, const TStyle& style)
    : FSampleRateHz(sampleRateHz),
      FSeed(seed),
      FStyle(style),
      FHighPoleCount(std::min(style.highPoles.size(), kMostHighPoles)),
      FTiltCos(std::cos(2.0 * std::numbers::pi * 3000.0 / sampleRateHz)),
      FGlottis(sampleRateHz, seed * 2654435761u + 1u, style.glottis),
      FNoise(seed),
      FQuasiSine(sampleRateHz),
      FNasalPole(sampleRateHz),
      FNasalZero(sampleRateHz),
      FHighPoles{TResonator(sampleRateHz), TResonator(sampleRateHz), TResonator(sampleRateHz),
                 TResonator(sampleRateHz)},
      FCascade{TResonator(sampleRateHz), TResonator(sampleRateHz), TResonator(sampleRateHz),
               TResonator(sampleRateHz), TResonator(sampleRateHz)},
      FParallel(FCascade) {
  FQuasiSine.Set(0.0, kQuasiSineBandwidthHz);
  for (std::size_t i = 0; i < FHighPoleCount; ++i)
    FHighPoles[i].Set(style.highPoles[i].frequencyHz, style.highPoles[i].bandwidthHz);
  FParallel[4].Set(kParallelF6.frequencyHz, kParallelF6.bandwidthHz);
  FParallelPeakGain[4] = FParallel[4].PeakGain();
}

void TKlattSynth::SetFilters(const TVoiceFrame& f) {
  FNasalPole.Set(f.nasalPoleHz, kNasalBandwidthHz);
  FNasalZero.Set(f.nasalZeroHz, kNasalBandwidthHz);
  FCascade[0].Set(f.formants[0].frequencyHz, f.formants[0].bandwidthHz);
  // F2 to F5 of the parallel branch are the cascade's.
  for (int i = 1; i < 5; ++i) {
    // Cascade 1 to 4 (F2 to F5) go to parallel 0 to 3; parallel 4 is the fixed F6, set once in the
    // constructor.
    if (!FCascade[i].Set(f.formants[i].frequencyHz, f.formants[i].bandwidthHz)) continue;
    FParallel[i - 1].SetLike(FCascade[i]);
    FParallelPeakGain[i - 1] = FParallel[i - 1].PeakGain();
  }
  if (f.tiltDb != FTiltDb) {
    FTiltDb = f.tiltDb;
    FTiltCoefficient = f.tiltDb > 0.0 ? TiltCoefficient(f.tiltDb, FTiltCos) : 0.0;
  }
  if (f.noiseCornerHz != FNoiseCornerHz) {
    FNoiseCornerHz = f.noiseCornerHz;
    FNoiseCoefficient = f.noiseCornerHz > 0.0
                            ? std::exp(-2.0 * std::numbers::pi * f.noiseCornerHz / FSampleRateHz)
                            : 0.0;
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

void TKlattSynth::LoadLanes() {
  TLanes& l = FLanes;
  // Saved before the new coefficients overwrite them: lane k spends the first k steps of a block
  // on samples of the block before.
  std::copy(std::begin(l.a), std::end(l.a), l.aBefore);
  std::copy(std::begin(l.b), std::end(l.b), l.bBefore);
  std::copy(std::begin(l.c), std::end(l.c), l.cBefore);
  auto put = [&l](int lane, const auto& section) {
    l.a[lane] = section.A();
    l.b[lane] = section.B();
    l.c[lane] = section.C();
  };
  put(0, FQuasiSine);
  put(1, FNasalPole);
  put(2, FNasalZero);
  for (std::size_t i = 0; i < kMostHighPoles; ++i) {
    const int lane = 3 + static_cast<int>(i);
    if (i < FHighPoleCount) {
      put(lane, FHighPoles[i]);
    } else {  // passes its input on
      // An unused lane still delays its input by one step, so the latency is 11 samples however
      // many high poles the style has.
      l.a[lane] = 1.0, l.b[lane] = 0.0, l.c[lane] = 0.0;
    }
  }
  // F5 lands in lane 7 and F1 in lane 11, the order in which Step runs them.
  for (int i = 0; i < 5; ++i) put(11 - i, FCascade[i]);
  for (int i = 0; i < 5; ++i) {
    l.pa[i] = FParallel[i].A();
    l.pb[i] = FParallel[i].B();
    l.pc[i] = FParallel[i].C();
    l.peakGain[i] = FParallelPeakGain[i];
  }
  // The vectors divide every lane by its peak gain, and 1 keeps the unused ones from 0 / 0.
  std::fill(std::begin(l.peakGain) + 5, std::end(l.peakGain), 1.0);
  if (l.step == 0) {  // nothing before the first block
    std::copy(std::begin(l.a), std::end(l.a), l.aBefore);
    std::copy(std::begin(l.b), std::end(l.b), l.bBefore);
    std::copy(std::begin(l.c), std::end(l.c), l.cBefore);
  }
}

// Works on a fresh synthesizer, so this one's state stays untouched and equal calls give equal
// samples. Without frames the result is silence of the length asked for.
std::vector<double> TKlattSynth::Render(const std::vector<TVoiceFrame>& frames, int sampleCount,
                                        std::vector<int>* pulseStarts) const {
  std::vector<double> out(static_cast<size_t>(std::max(sampleCount, 0)), 0.0);
  if (frames.empty()) return out;

  TKlattSynth synth(FSampleRateHz, FSeed, FStyle);
  const double samplesPerFrame = kFrameMs * FSampleRateHz / 1000.0;
  const size_t lastFrame = frames.size() - 1;
  for (size_t n = 0; n < out.size(); ++n) {
    // With 80 samples per frame, for example, sample 200 lies at 2.5, halfway between frames 2 and
    // 3.
    const double position = static_cast<double>(n) / samplesPerFrame;
    const size_t k = std::min(static_cast<size_t>(position), lastFrame);
    const TVoiceFrame f =
        k == lastFrame ? frames[k] : Interpolate(frames[k], frames[k + 1], position - k);
    synth.SetFilters(f);
    synth.SetSources(f);
    // Read before Step, which may start a pulse. A new source counts as closed, so the first pulse
    // is reported at sample 0.
    const bool wasOpen = synth.FGlottis.IsOpen();
    out[n] = synth.Step();
    if (pulseStarts && !wasOpen && synth.FGlottis.IsOpen())
      pulseStarts->push_back(static_cast<int>(n));
  }
  return out;
}

}  // namespace tellora::voice
