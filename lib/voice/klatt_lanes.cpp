// TKlattSynth::RenderBlock's loop, compiled three times: for any x86-64 (two doubles a vector),
// for processors with AVX2 (four), and with AVX-512's 32 registers (the same vectors of four),
// chosen when the program runs. All do each sample's arithmetic in Step's order, so their
// samples are Step's bit for bit.
#include <cstring>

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
  TLanes& l = FLanes;
  TVec a[3], b[3], c[3], aBefore[3], bBefore[3], cBefore[3], s1[3], s2[3], y[3];
  for (int v = 0; v < 3; ++v) {
    Load(a[v], l.a + 4 * v), Load(b[v], l.b + 4 * v), Load(c[v], l.c + 4 * v);
    Load(aBefore[v], l.aBefore + 4 * v), Load(bBefore[v], l.bBefore + 4 * v);
    Load(cBefore[v], l.cBefore + 4 * v);
    Load(s1[v], l.s1 + 4 * v), Load(s2[v], l.s2 + 4 * v), Load(y[v], l.y + 4 * v);
  }
  TVec pa, pb, pc, peakGain, ps1, ps2;
  Load(pa, l.pa), Load(pb, l.pb), Load(pc, l.pc), Load(peakGain, l.peakGain);
  Load(ps1, l.ps1), Load(ps2, l.ps2);
  const TVec sign = {kParallelSign[0], kParallelSign[1], kParallelSign[2], kParallelSign[3]};
  const TMask nasalZeroLane = {0, 0, -1, 0};  // keeps its inputs, not its outputs
  double cascadeInput = l.cascadeInput;

  // The sources from start's to end's, as InterpolateSources moves them.
  const double n = double(out.size());
  TSources from, to;
  const auto sources = [](const TVoiceFrame& f) {
    return TSources{f.f0Hz,
                    f.voicingGain,
                    f.quasiSineGain,
                    f.aspirationGain,
                    f.fricationGain,
                    {f.parallelGains[0], f.parallelGains[1], f.parallelGains[2], f.parallelGains[3],
                     f.parallelGains[4]},
                    f.bypassGain};
  };
  from = sources(start), to = sources(end);
  TVec gainsFrom, gainsTo;
  Load(gainsFrom, from.parallelGains.data());
  Load(gainsTo, to.parallelGains.data());
  const TVec gainsChange = gainsTo - gainsFrom;

  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / n;
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    TSources s;
    s.f0Hz = lerp(from.f0Hz, to.f0Hz);
    s.voicingGain = lerp(from.voicingGain, to.voicingGain);
    s.quasiSineGain = lerp(from.quasiSineGain, to.quasiSineGain);
    s.aspirationGain = lerp(from.aspirationGain, to.aspirationGain);
    s.fricationGain = lerp(from.fricationGain, to.fricationGain);
    s.parallelGains[4] = lerp(from.parallelGains[4], to.parallelGains[4]);
    s.bypassGain = lerp(from.bypassGain, to.bypassGain);
    const TVec gains = gainsFrom + gainsChange * t;
    const TExcitation e = Excite(s);

    // Lane k takes lane k - 1's output of the last step; lane 0 the flow, lane 1 the cascade's
    // input, made from lane 0's output of the last step.
    // (__builtin_shufflevector: gcc 12 and clang alike; gcc's __builtin_shuffle is not clang's.)
    TVec x[3] = {
        __builtin_shufflevector(y[0], y[0], 0, 0, 1, 2),
        __builtin_shufflevector(y[0], y[1], 3, 4, 5, 6),
        __builtin_shufflevector(y[1], y[2], 3, 4, 5, 6),
    };
    x[0][0] = e.flow;
    x[0][1] = cascadeInput;
    // Lanes still on a sample of the block before take its coefficients.
    const double step = double(i);
    for (int v = 0; v < 3; ++v) {
      const TMask before = TVec{step, step, step, step} < TVec{0, 1, 2, 3} + 4.0 * v;
      const TVec av = before ? aBefore[v] : a[v];
      const TVec bv = before ? bBefore[v] : b[v];
      const TVec cv = before ? cBefore[v] : c[v];
      const TVec yv = av * x[v] + bv * s1[v] + cv * s2[v];
      s2[v] = s1[v];
      s1[v] = v == 0 ? (nasalZeroLane ? x[v] : yv) : yv;
      y[v] = yv;
    }
    cascadeInput = CascadeInput(s, e, y[0][0]);

    const TVec py = pa * e.frication + pb * ps1 + pc * ps2;
    ps2 = ps1;
    ps1 = py;
    const TVec terms = sign * gains * (py / peakGain);
    double parallelSum = s.bypassGain * e.frication;
    parallelSum += terms[0];
    parallelSum += terms[1];
    parallelSum += terms[2];
    parallelSum += terms[3];
    parallelSum += kParallelSign[4] * s.parallelGains[4] *
                   (FParallel[4].Step(e.frication) / FParallelPeakGain[4]);

    const std::uint64_t sample = l.step + i;
    l.parallelSums[sample % 16] = parallelSum;
    out[i] = Output(y[2][3], l.parallelSums[(sample - kLatency) % 16]);
  }

  for (int v = 0; v < 3; ++v) {
    Store(l.s1 + 4 * v, s1[v]), Store(l.s2 + 4 * v, s2[v]), Store(l.y + 4 * v, y[v]);
  }
  Store(l.ps1, ps1), Store(l.ps2, ps2);
  l.cascadeInput = cascadeInput;
  l.step += out.size();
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
  SetFilters(start);
  LoadLanes();
  switch (unit) {
    case TVectorUnit::Avx512: TLaneRunner::Avx512(*this, start, end, out); break;
    case TVectorUnit::Avx2: TLaneRunner::Avx2(*this, start, end, out); break;
    case TVectorUnit::Portable: TLaneRunner::Portable(*this, start, end, out); break;
  }
}

}  // namespace tellora::voice
