// The module's reading of speech-dispatcher's SSML over texts of growing length, of the kinds
// that once took time growing with the square of their length: ampersands that begin no
// reference, and words between marks. benchmark's BigO line reports the fit.
#include <benchmark/benchmark.h>

#include <string>

#include "tellora/ssml.hpp"

namespace {

void BM_SsmlOfAmpersands(benchmark::State& state) {
  const std::string ssml(static_cast<std::size_t>(state.range(0)), '&');
  for (auto _ : state) benchmark::DoNotOptimize(tellora::ReadSsml(ssml));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SsmlOfAmpersands)->RangeMultiplier(8)->Range(1 << 12, 1 << 21)->Complexity();

void BM_SsmlOfMarkedWords(benchmark::State& state) {
  std::string ssml = "<speak>";
  for (std::int64_t i = 0; i < state.range(0); ++i)
    ssml += "word &amp; <mark name=\"__spd_" + std::to_string(i) + "\"/>";
  ssml += "</speak>";
  for (auto _ : state) benchmark::DoNotOptimize(tellora::ReadSsml(ssml));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SsmlOfMarkedWords)->RangeMultiplier(8)->Range(1 << 8, 1 << 17)->Complexity();

}  // namespace
