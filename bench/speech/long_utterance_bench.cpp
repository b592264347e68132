// The smooth voice over one utterance of growing length: its render time per sentence must stay
// the same however many sentences come before (benchmark's BigO line reports the fit).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tellora/translator.hpp"
#include "tellora/voice.hpp"

namespace {

std::vector<tellora::Code> Sentences(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "The birch canoe slid on the smooth planks. ";
  tellora::Translator translator;
  std::vector<tellora::Code> codes;
  tellora::TranslateText(translator, text, codes);
  return codes;
}

void BM_SmoothUtteranceOfSentences(benchmark::State& state) {
  const std::vector<tellora::Code> codes = Sentences(static_cast<int>(state.range(0)));
  const tellora::SmoothVoice voice;
  std::vector<std::int16_t> chunk(4096);
  for (auto _ : state) {
    const auto rendering = voice.Start(codes);
    while (rendering->Render(chunk) != 0) {
    }
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SmoothUtteranceOfSentences)
    ->RangeMultiplier(4)
    ->Range(8, 1024)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
