// Speaking costs almost no processor time: the player queues chunks of the rendering and
// sleeps while the device plays them. Reports the process's processor time (all threads, SDL's
// audio thread included) as a share of the wall time of speaking five seconds of speech; the aim
// is under 5 %.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "sdl_output.h"
#include "sp0256emulator.h"
#include "wav_fixtures.h"

namespace tellora {
namespace {

constexpr testing::TWavFormat kVoiceFormat{22050, 1, 16};
constexpr std::size_t kSampleFrames = 2205;  // 100 ms
constexpr int kCodesInFiveSeconds = 50;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_SpeakFiveSeconds(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", /*overwrite=*/0);  // a real device when asked for one
  testing::TTempFolder folder;
  const std::string voice = folder / "phonemes";
  std::filesystem::create_directory(voice);
  testing::WriteVoice(voice, kVoiceFormat, kSampleFrames);
  TSdlOutput output;
  try {
    output.Open({kVoiceFormat.rateHz, kVoiceFormat.channels});
  } catch (const AudioOutputError& error) {
    state.SkipWithError((std::string("no audio output: ") + error.what()).c_str());
    return;
  }
  TSP0256Emulator engine(std::make_shared<const SampleVoice>(SampleVoice::Load(voice)), &output);
  std::vector<unsigned char> codes;
  for (int i = 0; i < kCodesInFiveSeconds; ++i)
    codes.push_back(static_cast<unsigned char>(8 + i % 50));
  codes.push_back(0);

  double cpuSeconds = 0, wallSeconds = 0;
  for (auto _ : state) {
    const double cpuStart = ProcessCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    engine.Speak(codes.data());
    wallSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    cpuSeconds += ProcessCpuSeconds() - cpuStart;
  }
  state.counters["cpu_per_wall_pct"] = 100.0 * cpuSeconds / wallSeconds;
  state.counters["speech_s"] = kCodesInFiveSeconds * 0.1;
}

BENCHMARK(BM_SpeakFiveSeconds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace
}  // namespace tellora
