// TKlattSynth::RenderBlock's loop, compiled three times: for any x86-64 (two doubles a vector),
// for processors with AVX2 (four), and with AVX-512's 32 registers (the same vectors of four),
// chosen when the program runs. All do each sample's arithmetic in Step's order, so their
// samples are Step's bit for bit.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "voice/klatt_synth.h"

namespace tellora::voice {

namespace {

using TVec = double __attribute__((vector_size(32)));
using TMask = std::int64_t __attribute__((vector_size(32)));

// By reference: a vector passed by value would be passed in the way of the widest vector unit.
void Load(TVec& v, const double* p) { std::memcpy(&v, p, sizeof v); }
void Store(double* p, const TVec& v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

[[gnu::always_inline]] inline void TKlattSynth::RunLanes(const TVoiceFrame& start,
                                                         const TVoiceFrame& end,
                                                         std::span<double> out) {
  static_assert(kLanes == 12, "three vectors of cascade lanes");
  static_assert(kMostBlockSamples <= TNoiseSource::kBuffered);
  const std::size_t n = out.size();
  const double blockSamples = double(n);
  const auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };

  // Where sample i lies between start and end, as InterpolateSources puts it: i / n, which
  // for a power of two n is i times its inverse, exactly.
  alignas(32) double t[kMostBlockSamples];
  const double inverse = 1.0 / blockSamples;
  const bool powerOfTwo = (n & (n - 1)) == 0;
  for (std::size_t i = 0; i < n; ++i)
    t[i] = powerOfTwo ? double(i) * inverse : double(i) / blockSamples;

  // The block's sources, a sample at a time, into arrays of the block's own, which nothing
  // else can alias, so that the sources' values stay in registers.
  // cascadeInput[i + 1] is sample i's, made from the quasi-sine's output, which lane 0 works out
  // again in the vectors: the cascade's input then waits for no vector.
  alignas(32) double flow[kMostBlockSamples], cascadeInput[kMostBlockSamples + 1],
      frication[kMostBlockSamples];
  cascadeInput[0] = FLanes.cascadeInput;
  {
    FNoise.Reserve(n);
    TNoiseSource::TReader noise(FNoise);
    const double noiseA = FNoiseCoefficient, noiseB = 1.0 - noiseA;
    const double tiltA = FTiltCoefficient, tiltB = 1.0 - tiltA;
    const double emphasis = FStyle.emphasis, deemphasisB = 1.0 - emphasis;
    const bool deemphasize = FStyle.aspiration == TAspiration::Flat && emphasis > 0.0;
    const double closedPhaseNoise = FStyle.closedPhaseNoise;
    double lowPassed0 = FNoiseLowPassed[0], lowPassed1 = FNoiseLowPassed[1];
    double deemphasized = FDeemphasizedNoise, tilted = FTiltedFlow;
    // The quasi-sine is lane 0, whose coefficients are the same in every block.
    const double quasiSineA = FLanes.a[0], quasiSineB = FLanes.b[0], quasiSineC = FLanes.c[0];
    double quasiSine1 = FLanes.s1[0], quasiSine2 = FLanes.s2[0];
    // The glottis first, untilted, in a loop of its own: the call that starts a pulse would
    // take the values of the loop below out of registers.
    bool open[kMostBlockSamples];
    const auto pitch = [&](std::size_t i) { return lerp(start.f0Hz, end.f0Hz, t[i]); };
    FGlottis.RunUntilted(n, pitch, flow, open);
    const TGlottalSource::TTilt glottalTilt = FGlottis.Tilt();
    double glottalFlow = FGlottis.TiltedFlow();
    for (std::size_t i = 0; i < n; ++i) {
      const double voicing = lerp(start.voicingGain, end.voicingGain, t[i]);
      const double quasiSine = lerp(start.quasiSineGain, end.quasiSineGain, t[i]);
      const bool voiced = voicing > 0.0 || quasiSine > 0.0;
      const double puff = voiced && !open[i] ? closedPhaseNoise : 1.0;
      const double sample = noise.Step() * puff;
      lowPassed0 = noiseB * sample + noiseA * lowPassed0;
      lowPassed1 = noiseB * lowPassed0 + noiseA * lowPassed1;
      double aspiration = lowPassed1;
      if (deemphasize) {
        deemphasized = deemphasisB * lowPassed1 + emphasis * deemphasized;
        aspiration = deemphasized;
      }
      glottalFlow = glottalTilt.input * flow[i] + glottalTilt.coefficient * glottalFlow;
      flow[i] = glottalFlow;
      tilted = tiltB * glottalFlow + tiltA * tilted;
      const double quasiSineOut =
          quasiSineA * glottalFlow + quasiSineB * quasiSine1 + quasiSineC * quasiSine2;
      quasiSine2 = quasiSine1;
      quasiSine1 = quasiSineOut;
      cascadeInput[i + 1] = (voicing * tilted + quasiSine * quasiSineOut) +
                            lerp(start.aspirationGain, end.aspirationGain, t[i]) * aspiration;
      frication[i] = lerp(start.fricationGain, end.fricationGain, t[i]) * lowPassed1;
    }
    FNoiseLowPassed[0] = lowPassed0, FNoiseLowPassed[1] = lowPassed1;
    FDeemphasizedNoise = deemphasized, FTiltedFlow = tilted;
    FGlottis.SetTiltedFlow(glottalFlow);
  }

  TLanes& l = FLanes;
  // The parallel branch on the current samples, parallelSums[kLatency + i] sample i's; the
  // cascade, its lanes each a step behind the one before, cascade[i] its output for sample
  // i - kLatency. Lane k takes lane k - 1's output of the last step; lane 0 the flow, lane 1
  // the cascade's input, made from lane 0's output of the last step.
  alignas(32) double parallelSums[kLatency + kMostBlockSamples], cascade[kMostBlockSamples];
  std::copy(std::begin(l.parallelTail), std::end(l.parallelTail), parallelSums);
  {
    TVec pa, pb, pc, peakGain, ps1, ps2, gainsFrom, gainsTo;
    Load(pa, l.pa), Load(pb, l.pb), Load(pc, l.pc), Load(peakGain, l.peakGain);
    Load(ps1, l.ps1), Load(ps2, l.ps2);
    Load(gainsFrom, start.parallelGains), Load(gainsTo, end.parallelGains);
    const TVec gainsChange = gainsTo - gainsFrom;
    const TVec sign = {kParallelSign[0], kParallelSign[1], kParallelSign[2], kParallelSign[3]};
    TResonator f6 = FParallel[4];
    const double f6PeakGain = FParallelPeakGain[4];

    TVec a[3], b[3], c[3], aBefore[3], bBefore[3], cBefore[3], s1[3], s2[3], y[3];
    for (int v = 0; v < 3; ++v) {
      Load(a[v], l.a + 4 * v), Load(b[v], l.b + 4 * v), Load(c[v], l.c + 4 * v);
      Load(aBefore[v], l.aBefore + 4 * v), Load(bBefore[v], l.bBefore + 4 * v);
      Load(cBefore[v], l.cBefore + 4 * v);
      Load(s1[v], l.s1 + 4 * v), Load(s2[v], l.s2 + 4 * v), Load(y[v], l.y + 4 * v);
    }
    const TMask nasalZeroLane = {0, 0, -1, 0};  // keeps its inputs, not its outputs
    const auto step = [&](std::size_t i, auto mixed) {
      const double x = frication[i];
      const TVec gains = gainsFrom + gainsChange * t[i];
      const TVec py = pa * x + pb * ps1 + pc * ps2;
      ps2 = ps1;
      ps1 = py;
      const TVec terms = sign * gains * (py / peakGain);
      double sum = lerp(start.bypassGain, end.bypassGain, t[i]) * x;
      sum += terms[0];
      sum += terms[1];
      sum += terms[2];
      sum += terms[3];
      sum += kParallelSign[4] * lerp(start.parallelGains[4], end.parallelGains[4], t[i]) *
             (f6.Step(x) / f6PeakGain);
      parallelSums[kLatency + i] = sum;

      // (__builtin_shufflevector: gcc 12 and clang alike; gcc's __builtin_shuffle is not
      // clang's.)
      const TVec in[3] = {
          __builtin_shufflevector(y[0], TVec{flow[i], cascadeInput[i]}, 4, 5, 1, 2),
          __builtin_shufflevector(y[0], y[1], 3, 4, 5, 6),
          __builtin_shufflevector(y[1], y[2], 3, 4, 5, 6),
      };
      for (int v = 0; v < 3; ++v) {
        TVec yv;
        if constexpr (decltype(mixed)::value) {
          // Lanes still on a sample of the block before take its coefficients.
          const double at = double(i);
          const TMask before = TVec{at, at, at, at} < TVec{0, 1, 2, 3} + 4.0 * v;
          yv = (before ? aBefore[v] : a[v]) * in[v] + (before ? bBefore[v] : b[v]) * s1[v] +
               (before ? cBefore[v] : c[v]) * s2[v];
        } else {
          yv = a[v] * in[v] + b[v] * s1[v] + c[v] * s2[v];
        }
        s2[v] = s1[v];
        s1[v] = v == 0 ? (nasalZeroLane ? in[v] : yv) : yv;
        y[v] = yv;
      }
      cascade[i] = y[2][3];
    };
    const std::size_t mixedSteps = std::min<std::size_t>(n, kLanes - 1);
    for (std::size_t i = 0; i < mixedSteps; ++i) step(i, std::true_type{});
    for (std::size_t i = mixedSteps; i < n; ++i) step(i, std::false_type{});
    for (int v = 0; v < 3; ++v) {
      Store(l.s1 + 4 * v, s1[v]), Store(l.s2 + 4 * v, s2[v]), Store(l.y + 4 * v, y[v]);
    }
    l.cascadeInput = cascadeInput[n];
    Store(l.ps1, ps1), Store(l.ps2, ps2);
    FParallel[4] = f6;
  }
  std::copy_n(parallelSums + n, kLatency, l.parallelTail);

  // The branches summed, through the emphasis and the radiation.
  double previous = FPrevious, previousCascade = FPreviousCascade;
  const double emphasis = FStyle.emphasis;
  for (std::size_t i = 0; i < n; ++i) {
    const double emphasized = cascade[i] - emphasis * previousCascade;
    previousCascade = cascade[i];
    const double summed = emphasized + parallelSums[i];
    out[i] = summed - previous;
    previous = summed;
  }
  FPrevious = previous, FPreviousCascade = previousCascade;
  l.step += n;
}

struct TLaneRunner {
  static void Portable(TKlattSynth& synth, const TVoiceFrame& start, const TVoiceFrame& end,
                       std::span<double> out) {
    synth.RunLanes(start, end, out);
  }
  [[gnu::target("avx2")]] static void Avx2(TKlattSynth& synth, const TVoiceFrame& start,
                                           const TVoiceFrame& end, std::span<double> out) {
    synth.RunLanes(start, end, out);
  }
  // The same vectors of four, with AVX-512's 32 registers, where the loop's values fit.
  [[gnu::target("avx2,avx512f,avx512vl")]] static void Avx512(TKlattSynth& synth,
                                                              const TVoiceFrame& start,
                                                              const TVoiceFrame& end,
                                                              std::span<double> out) {
    synth.RunLanes(start, end, out);
  }
};

TKlattSynth::TVectorUnit TKlattSynth::BestVectorUnit() {
  static const TVectorUnit kBest =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") ? TVectorUnit::Avx512
      : __builtin_cpu_supports("avx2")                                        ? TVectorUnit::Avx2
                                       : TVectorUnit::Portable;
  return kBest;
}

void TKlattSynth::RenderBlock(const TVoiceFrame& start, const TVoiceFrame& end,
                              std::span<double> out, TVectorUnit unit) {
  if (out.size() > kMostBlockSamples)
    throw std::length_error("a block of more than " + std::to_string(kMostBlockSamples) +
                            " samples");
  SetFilters(start);
  LoadLanes();
  switch (unit) {
    case TVectorUnit::Avx512: TLaneRunner::Avx512(*this, start, end, out); break;
    case TVectorUnit::Avx2: TLaneRunner::Avx2(*this, start, end, out); break;
    case TVectorUnit::Portable: TLaneRunner::Portable(*this, start, end, out); break;
  }
}

}  // namespace tellora::voice
