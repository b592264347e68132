// Allophone codes of any bytes rendered through the C API by both voices. The first byte
// chooses the voice and the smooth voice's rate and pitch, in range or not; every three bytes
// after it are one tellora_code. A code of 64 or more is a misuse that names it; every other
// sequence renders, the same twice over, and its WAV file holds exactly those frames.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "speech/allophones.h"
#include "speech/wav_file.h"
#include "tellora/tellora.h"

using tellora::fuzz::Fail;

namespace {

// At most this many codes are rendered, so that one input takes milliseconds.
constexpr std::size_t kMostCodes = 200;

std::string gFolder;
tellora_voice* gSamples = nullptr;

struct TRendered {
  int result;
  std::vector<std::int16_t> frames;
};

TRendered Rendered(const tellora_voice* voice, const std::vector<tellora_code>& codes) {
  TRendered rendered{0, {}};
  const auto take = [](const int16_t* samples, size_t frames, void* user) {
    auto& all = *static_cast<std::vector<std::int16_t>*>(user);
    all.insert(all.end(), samples, samples + frames);
    return 0;
  };
  rendered.result = tellora_render(voice, codes.data(), codes.size(), take, &rendered.frames);
  return rendered;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/tellora-fuzz-render-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  gFolder = folder;
  // A small voice of 64 samples of a few milliseconds each, each of its own.
  for (int code = 0; code < tellora::kAllophoneCount; ++code) {
    tellora::TWavData wav;
    wav.sampleRateHz = 22050;
    wav.channels = 1;
    for (int i = 0; i < 40 + code; ++i)
      wav.samples.push_back(static_cast<std::int16_t>(code * 100 + i));
    tellora::WriteWav(gFolder + "/" + tellora::kAllophoneNames[code] + ".wav", wav);
  }
  if (tellora_voice_load(folder, &gSamples) != TELLORA_OK) std::abort();
  std::atexit([] { std::system(("rm -rf '" + gFolder + "'").c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  std::vector<tellora_code> codes;
  int firstBad = -1;
  for (std::size_t i = 1; i + 2 < size && codes.size() < kMostCodes; i += 3) {
    codes.push_back({data[i], data[i + 1], static_cast<char>(data[i + 2])});
    if (firstBad < 0 && data[i] >= tellora::kAllophoneCount)
      firstBad = static_cast<int>(codes.size() - 1);
  }
  tellora_voice* smooth = nullptr;
  const tellora_voice* voice = gSamples;
  if (choice & 1) {
    // Rates of 0 to 381 and pitches of 0 to 315: the defaults, the ranges and outside them.
    const double rate = (choice >> 1 & 7) * 54.5, pitch = (choice >> 4) * 21.0;
    const bool inRange = (rate == 0.0 || (rate >= 80.0 && rate <= 350.0)) &&
                         (pitch == 0.0 || (pitch >= 60.0 && pitch <= 300.0));
    const int made = tellora_voice_smooth(rate, pitch, &smooth);
    if (made != (inRange ? TELLORA_OK : TELLORA_MISUSE))
      Fail("a smooth voice's settings misjudged", tellora_errmsg());
    if (!inRange) return 0;
    voice = smooth;
  }
  const TRendered first = Rendered(voice, codes);
  if (firstBad >= 0) {
    const std::string words = "allophone code " + std::to_string(codes[firstBad].allophone) +
                              " at index " + std::to_string(firstBad) + " is not 0 to 63";
    if (first.result != TELLORA_MISUSE || tellora_errmsg() != words)
      Fail("a code that is no allophone was not refused by name", tellora_errmsg());
    if (!first.frames.empty()) Fail("a refused sequence made sound", {});
  } else {
    if (first.result != TELLORA_OK)
      Fail("a sequence of allophones did not render", tellora_errmsg());
    if (Rendered(voice, codes).frames != first.frames) Fail("two renderings differ", {});
    const std::string path = gFolder + "/out.wav";
    if (tellora_render_wav(voice, codes.data(), codes.size(), path.c_str()) != TELLORA_OK)
      Fail("the WAV file was not written", tellora_errmsg());
    std::vector<std::int16_t> data;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      std::fseek(file, 44, SEEK_SET);
      for (int low, high; (low = std::fgetc(file)) != EOF && (high = std::fgetc(file)) != EOF;)
        data.push_back(static_cast<std::int16_t>(low | high << 8));
      std::fclose(file);
    }
    if (data != first.frames) Fail("the WAV file holds other frames", {});
  }
  tellora_voice_free(smooth);
  return 0;
}
