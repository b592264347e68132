// TKlattSynth::RenderBlock's loop, compiled three times: for any x86-64 and for processors with
// AVX2, in vectors of four doubles (two registers or one), and for AVX-512, in vectors of eight
// (the cascade's twelve lanes in two, the parallel F2 to F6 in one), chosen when the program
// runs. All do each sample's arithmetic in Step's order, so their
// samples are Step's bit for bit.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "voice/klatt_synth.h"

namespace tellora::voice {

namespace {

// Vectors of W doubles, and their comparisons' masks.
template <int W>
struct TVectorOf;
template <>
struct TVectorOf<4> {
  using TVec = double __attribute__((vector_size(32)));
  using TMask = std::int64_t __attribute__((vector_size(32)));
};
template <>
struct TVectorOf<8> {
  using TVec = double __attribute__((vector_size(64)));
  using TMask = std::int64_t __attribute__((vector_size(64)));
};

}  // namespace

template <int kWidth>
[[gnu::always_inline]] inline void TKlattSynth::RunLanes(const TVoiceFrame& start,
                                                         const TVoiceFrame& end,
                                                         std::span<double> out) {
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

  // The sources' gains on their straight lines, across the block in vectors.
  alignas(64) double voicing[kMostBlockSamples], quasiSine[kMostBlockSamples],
      aspirationGain[kMostBlockSamples], fricationGain[kMostBlockSamples];
  {
    const auto line = [&](double* gain, double from, double to) {
      for (std::size_t i = 0; i < n; ++i) gain[i] = lerp(from, to, t[i]);
    };
    line(voicing, start.voicingGain, end.voicingGain);
    line(quasiSine, start.quasiSineGain, end.quasiSineGain);
    line(aspirationGain, start.aspirationGain, end.aspirationGain);
    line(fricationGain, start.fricationGain, end.fricationGain);
  }
  // The glottis first, untilted, in a loop of its own: the call that starts a pulse would take
  // the values of the loop below out of registers.
  alignas(64) double flow[kMostBlockSamples];
  bool open[kMostBlockSamples];
  const auto pitch = [&](std::size_t i) { return lerp(start.f0Hz, end.f0Hz, t[i]); };
  FGlottis.RunUntilted(n, pitch, flow, open);
  // The sources' filters a sample at a time, into arrays of the block's own, which nothing else
  // can alias, so that their values stay in registers; the products that lie on no chain from
  // one sample to the next are left to the vectors after the loop.
  alignas(64) double aspiration[kMostBlockSamples], lowPassed[kMostBlockSamples],
      tilted[kMostBlockSamples], quasiSineOut[kMostBlockSamples];
  {
    FNoise.Reserve(n);
    TNoiseSource::TReader noise(FNoise);
    const double noiseA = FNoiseCoefficient, noiseB = 1.0 - noiseA;
    const double tiltA = FTiltCoefficient, tiltB = 1.0 - tiltA;
    const double emphasis = FStyle.emphasis, deemphasisB = 1.0 - emphasis;
    const bool deemphasize = FStyle.aspiration == TAspiration::Flat && emphasis > 0.0;
    double lowPassed0 = FNoiseLowPassed[0], lowPassed1 = FNoiseLowPassed[1];
    double deemphasized = FDeemphasizedNoise, tiltedFlow = FTiltedFlow;
    // The quasi-sine is lane 0, whose coefficients are the same in every block.
    const double quasiSineA = FLanes.a[0], quasiSineB = FLanes.b[0], quasiSineC = FLanes.c[0];
    double quasiSine1 = FLanes.s1[0], quasiSine2 = FLanes.s2[0];
    const TGlottalSource::TTilt glottalTilt = FGlottis.Tilt();
    double glottalFlow = FGlottis.TiltedFlow();
    const double puffs[2] = {1.0, FStyle.closedPhaseNoise};  // open, closed: without a branch
    for (std::size_t i = 0; i < n; ++i) {
      // Noise comes in puffs while the glottis is closed, in voiced sounds.
      const bool voiced = (voicing[i] > 0.0) | (quasiSine[i] > 0.0);
      const double puff = puffs[voiced & !open[i]];
      const double sample = noise.Step() * puff;
      lowPassed0 = noiseB * sample + noiseA * lowPassed0;
      lowPassed1 = noiseB * lowPassed0 + noiseA * lowPassed1;
      lowPassed[i] = lowPassed1;
      if (deemphasize) deemphasized = deemphasisB * lowPassed1 + emphasis * deemphasized;
      aspiration[i] = deemphasize ? deemphasized : lowPassed1;
      glottalFlow = glottalTilt.input * flow[i] + glottalTilt.coefficient * glottalFlow;
      flow[i] = glottalFlow;
      tiltedFlow = tiltB * glottalFlow + tiltA * tiltedFlow;
      tilted[i] = tiltedFlow;
      const double quasiSineNow =
          quasiSineA * glottalFlow + quasiSineB * quasiSine1 + quasiSineC * quasiSine2;
      quasiSine2 = quasiSine1;
      quasiSine1 = quasiSineNow;
      quasiSineOut[i] = quasiSineNow;
    }
    FNoiseLowPassed[0] = lowPassed0, FNoiseLowPassed[1] = lowPassed1;
    FDeemphasizedNoise = deemphasized, FTiltedFlow = tiltedFlow;
    FGlottis.SetTiltedFlow(glottalFlow);
  }
  // cascadeInput[i + 1] is sample i's, made from the quasi-sine's output, which lane 0 works out
  // again in the vectors: the cascade's input then waits for no vector.
  alignas(64) double cascadeInput[kMostBlockSamples + 1], frication[kMostBlockSamples];
  cascadeInput[0] = FLanes.cascadeInput;
  for (std::size_t i = 0; i < n; ++i) {
    cascadeInput[i + 1] = (voicing[i] * tilted[i] + quasiSine[i] * quasiSineOut[i]) +
                          aspirationGain[i] * aspiration[i];
    frication[i] = fricationGain[i] * lowPassed[i];
  }

  TLanes& l = FLanes;
  // The parallel branch on the current samples, parallelSums[kLatency + i] sample i's; the
  // cascade, its lanes each a step behind the one before, cascade[i] its output for sample
  // i - kLatency. Lane k takes lane k - 1's output of the last step; lane 0 the flow, lane 1
  // the cascade's input, made from lane 0's output of the last step.
  alignas(64) double parallelSums[kLatency + kMostBlockSamples],
      cascadeWithPrevious[kMostBlockSamples + 1];
  double* const cascade = cascadeWithPrevious + 1;
  std::copy(std::begin(l.parallelTail), std::end(l.parallelTail), parallelSums);
  {
    // Vectors of kWidth lanes: the cascade's kLanes in kVectors of them, the parallel F2 to F5
    // in one, and F6 too where the vector has room for it, else beside them on its own.
    using TVec = typename TVectorOf<kWidth>::TVec;
    using TMask = typename TVectorOf<kWidth>::TMask;
    constexpr int kVectors = (kLanes + kWidth - 1) / kWidth;
    constexpr int kParallelLanes = kWidth >= 5 ? 5 : 4;  // F6 among them, or not
    static_assert(kVectors * kWidth <= kPaddedLanes && kWidth <= kParallelPadded);
    // By reference: a vector passed by value would be passed in the way of the widest unit.
    const auto load = [](TVec& v, const double* p) { std::memcpy(&v, p, sizeof v); };
    const auto store = [](double* p, const TVec& v) { std::memcpy(p, &v, sizeof v); };

    TVec pa, pb, pc, peakGain, ps1, ps2, gainsFrom, gainsTo, sign;
    load(pa, l.pa), load(pb, l.pb), load(pc, l.pc), load(peakGain, l.peakGain);
    load(ps1, l.ps1), load(ps2, l.ps2);
    {
      double from[kParallelPadded] = {}, to[kParallelPadded] = {}, signs[kParallelPadded] = {};
      std::copy_n(start.parallelGains, kParallelLanes, from);
      std::copy_n(end.parallelGains, kParallelLanes, to);
      std::copy_n(kParallelSign, kParallelLanes, signs);
      load(gainsFrom, from), load(gainsTo, to), load(sign, signs);
    }
    const TVec gainsChange = gainsTo - gainsFrom;
    // F6 on its own, where the vector has no room for it: Step's arithmetic on its own values.
    double f6y1 = l.ps1[4], f6y2 = l.ps2[4];
    const double f6a = l.pa[4], f6b = l.pb[4], f6c = l.pc[4], f6PeakGain = l.peakGain[4];

    TVec a[kVectors], b[kVectors], c[kVectors], aBefore[kVectors], bBefore[kVectors],
        cBefore[kVectors], s1[kVectors], s2[kVectors], y[kVectors];
    for (int v = 0; v < kVectors; ++v) {
      load(a[v], l.a + kWidth * v), load(b[v], l.b + kWidth * v), load(c[v], l.c + kWidth * v);
      load(aBefore[v], l.aBefore + kWidth * v), load(bBefore[v], l.bBefore + kWidth * v);
      load(cBefore[v], l.cBefore + kWidth * v);
      load(s1[v], l.s1 + kWidth * v), load(s2[v], l.s2 + kWidth * v);
      load(y[v], l.y + kWidth * v);
    }
    TMask nasalZeroLane = {};  // keeps its inputs, not its outputs
    nasalZeroLane[2] = -1;
    TVec laneIndex[kVectors];
    for (int v = 0; v < kVectors; ++v)
      for (int k = 0; k < kWidth; ++k) laneIndex[v][k] = double(kWidth * v + k);
    const auto step = [&](std::size_t i, auto mixed) {
      const double x = frication[i];
      const TVec gains = gainsFrom + gainsChange * t[i];
      const TVec py = pa * x + pb * ps1 + pc * ps2;
      ps2 = ps1;
      ps1 = py;
      const TVec terms = sign * gains * (py / peakGain);
      double sum = lerp(start.bypassGain, end.bypassGain, t[i]) * x;
      for (int k = 0; k < kParallelLanes; ++k) sum += terms[k];
      if constexpr (kParallelLanes == 4) {
        const double f6 = f6a * x + f6b * f6y1 + f6c * f6y2;
        f6y2 = f6y1;
        f6y1 = f6;
        sum += kParallelSign[4] * lerp(start.parallelGains[4], end.parallelGains[4], t[i]) *
               (f6 / f6PeakGain);
      }
      parallelSums[kLatency + i] = sum;

      // Lane k takes lane k - 1's output of the last step; lanes 0 and 1 the flow and the
      // cascade's input. (__builtin_shufflevector: gcc 12 and clang alike; gcc's
      // __builtin_shuffle is not clang's.)
      TVec in[kVectors];
      if constexpr (kWidth == 4) {
        in[0] = __builtin_shufflevector(y[0], TVec{flow[i], cascadeInput[i]}, 4, 5, 1, 2);
        in[1] = __builtin_shufflevector(y[0], y[1], 3, 4, 5, 6);
        in[2] = __builtin_shufflevector(y[1], y[2], 3, 4, 5, 6);
      } else {
        static_assert(kWidth == 8 && kVectors == 2);
        in[0] =
            __builtin_shufflevector(y[0], TVec{flow[i], cascadeInput[i]}, 8, 9, 1, 2, 3, 4, 5, 6);
        in[1] = __builtin_shufflevector(y[0], y[1], 7, 8, 9, 10, 11, 12, 13, 14);
      }
      for (int v = 0; v < kVectors; ++v) {
        TVec yv;
        if constexpr (decltype(mixed)::value) {
          // Lanes still on a sample of the block before take its coefficients.
          const TMask before = TVec{} + double(i) < laneIndex[v];
          yv = (before ? aBefore[v] : a[v]) * in[v] + (before ? bBefore[v] : b[v]) * s1[v] +
               (before ? cBefore[v] : c[v]) * s2[v];
        } else {
          yv = a[v] * in[v] + b[v] * s1[v] + c[v] * s2[v];
        }
        s2[v] = s1[v];
        s1[v] = v == 0 ? (nasalZeroLane ? in[v] : yv) : yv;
        y[v] = yv;
      }
      cascade[i] = y[(kLanes - 1) / kWidth][(kLanes - 1) % kWidth];
    };
    const std::size_t mixedSteps = std::min<std::size_t>(n, kLanes - 1);
    for (std::size_t i = 0; i < mixedSteps; ++i) step(i, std::true_type{});
    for (std::size_t i = mixedSteps; i < n; ++i) step(i, std::false_type{});
    for (int v = 0; v < kVectors; ++v) {
      store(l.s1 + kWidth * v, s1[v]), store(l.s2 + kWidth * v, s2[v]);
      store(l.y + kWidth * v, y[v]);
    }
    l.cascadeInput = cascadeInput[n];
    store(l.ps1, ps1), store(l.ps2, ps2);
    if constexpr (kParallelLanes == 4) l.ps1[4] = f6y1, l.ps2[4] = f6y2;
  }
  std::copy_n(parallelSums + n, kLatency, l.parallelTail);

  // The branches summed, through the emphasis and the radiation: differences of neighbouring
  // samples, which no sample waits for the one before to work out, so the loops run in
  // vectors. cascadeWithPrevious and summed hold the last sample of the block before first.
  alignas(64) double summed[kMostBlockSamples + 1];
  summed[0] = FPrevious;
  cascadeWithPrevious[0] = FPreviousCascade;
  const double emphasis = FStyle.emphasis;
  for (std::size_t i = 0; i < n; ++i)
    summed[i + 1] = (cascade[i] - emphasis * cascadeWithPrevious[i]) + parallelSums[i];
  for (std::size_t i = 0; i < n; ++i) out[i] = summed[i + 1] - summed[i];
  FPrevious = summed[n], FPreviousCascade = cascade[n - 1];
  l.step += n;
}

struct TLaneRunner {
  static void Portable(TKlattSynth& synth, const TVoiceFrame& start, const TVoiceFrame& end,
                       std::span<double> out) {
    synth.RunLanes<4>(start, end, out);
  }
  [[gnu::target("avx2")]] static void Avx2(TKlattSynth& synth, const TVoiceFrame& start,
                                           const TVoiceFrame& end, std::span<double> out) {
    synth.RunLanes<4>(start, end, out);
  }
  // Vectors of eight, in AVX-512's 32 registers.
  [[gnu::target("avx2,avx512f,avx512vl")]] static void Avx512(TKlattSynth& synth,
                                                              const TVoiceFrame& start,
                                                              const TVoiceFrame& end,
                                                              std::span<double> out) {
    synth.RunLanes<8>(start, end, out);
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
