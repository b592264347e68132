// Translation throughput on lines of English prose of the input box's length (128 characters).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sp0256emulator.h"
#include "tellora/translator.hpp"

namespace {

std::vector<std::string> ProseLinesOf128() {
  std::ifstream file(TELLORA_PROSE_FILE);
  std::stringstream prose;
  prose << file.rdbuf();
  const std::string text = prose.str();
  std::vector<std::string> lines;
  for (std::size_t at = 0; at + 128 <= text.size(); at += 128)
    lines.push_back(text.substr(at, 128));
  return lines;
}

void BM_TranslateProseLines(benchmark::State& state) {
  const std::vector<std::string> lines = ProseLinesOf128();
  if (lines.empty()) {
    state.SkipWithError("no prose at " TELLORA_PROSE_FILE);
    return;
  }
  // Made once, outside the timed loop, so that its construction does not count.
  tellora::TSP0256Emulator engine;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      engine.Translate(line.c_str());
      // Keeps the compiler from discarding a translation whose result is not used.
      benchmark::DoNotOptimize(engine.GetCodes());
      bytes += line.size();
    }
  }
  // bytes adds up over all iterations, as the library expects for its bytes-per-second figure.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_TranslateProseLines);

// The prose through the public API, as a program linking libtellora translates.
void TranslateLines(benchmark::State& state, tellora::Translator& translator) {
  const std::vector<std::string> lines = ProseLinesOf128();
  tellora::CodeString codes;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      translator.Translate(line, codes);
      benchmark::DoNotOptimize(codes);
      bytes += line.size();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_TranslatePublicApi(benchmark::State& state) {
  tellora::Translator translator;
  TranslateLines(state, translator);
}
BENCHMARK(BM_TranslatePublicApi);

// Loading the pronouncing dictionary: reading its file and checking its lines.
void BM_LoadDictionary(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(tellora::PronouncingDictionary::Load(TELLORA_DICTIONARY_FILE));
}
BENCHMARK(BM_LoadDictionary)->Unit(benchmark::kMillisecond);

// The prose by the dictionary, beside BM_TranslatePublicApi by the rules.
void BM_TranslateByDictionary(benchmark::State& state) {
  tellora::Translator translator;
  translator.SetPronunciation(tellora::Pronunciation::Dictionary,
                              tellora::PronouncingDictionary::Load(TELLORA_DICTIONARY_FILE));
  TranslateLines(state, translator);
}
BENCHMARK(BM_TranslateByDictionary);

}  // namespace
