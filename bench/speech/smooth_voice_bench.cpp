// The smooth voice: how fast it renders against real time, how long its table takes to
// calibrate, and how soon a piece of text gives its first chunk of sound.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tellora/translator.hpp"
#include "tellora/voice.hpp"
#include "voice/smooth_voice.h"

namespace {

std::string Prose() {
  std::ifstream file(TELLORA_PROSE_FILE);
  std::stringstream prose;
  prose << file.rdbuf();
  return prose.str();
}

std::vector<tellora::Code> Codes(const std::string& text) {
  tellora::Translator translator;
  std::vector<tellora::Code> codes;
  tellora::TranslateText(translator, text, codes);
  return codes;
}

// Seconds of speech made per second of processor time, on one core.
void BM_SmoothRenderingSpeed(benchmark::State& state) {
  const std::vector<tellora::Code> codes = Codes(Prose().substr(0, 2000));
  const tellora::SmoothVoice voice;
  std::vector<std::int16_t> chunk(512);
  std::size_t frames = 0;
  for (auto _ : state) {
    const auto rendering = voice.Start(codes);
    while (const std::size_t n = rendering->Render(chunk)) frames += n;
  }
  state.counters["x_real_time"] =
      benchmark::Counter(double(frames) / voice.Format().rateHz, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmoothRenderingSpeed)->Unit(benchmark::kMillisecond);

// Reading the built-in table and bringing each allophone to its level: once per process.
void BM_SmoothVoiceCalibration(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tellora::voice::TSmoothVoice());
}
BENCHMARK(BM_SmoothVoiceCalibration)->Unit(benchmark::kMillisecond);

// From a piece of 128 characters to its first chunk of 512 frames: translation, plan, synthesis.
void BM_SmoothFirstChunk(benchmark::State& state) {
  const std::string piece = Prose().substr(0, 128);
  const tellora::SmoothVoice voice;
  tellora::Translator translator;
  tellora::CodeString codes;
  std::vector<std::int16_t> chunk(512);
  for (auto _ : state) {
    translator.Translate(piece, codes);
    benchmark::DoNotOptimize(voice.Start(codes)->Render(chunk));
  }
}
BENCHMARK(BM_SmoothFirstChunk)->Unit(benchmark::kMillisecond);

}  // namespace
