// The sample decoder, through the audio layer, on arbitrary files: a file it takes must report
// a usable format and deliver whole frames until it ends, both as stored and converted to the
// format WAV rendering asks for.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "sdl_audio_library.h"

using tellora::TSdlAudioLibrary;
using tellora::TStreamFormat;
using tellora::fuzz::Fail;

namespace {

std::string gPath;

void DecodeWhole(TSdlAudioLibrary& audio, const TStreamFormat* convertTo, std::string_view input) {
  const std::uint32_t stream = audio.StreamCreateFile(gPath.c_str(), convertTo);
  if (stream == 0) return;  // refused: fine, as long as it did not crash
  TStreamFormat format;
  if (!audio.GetInfo(stream, format)) Fail("an open stream has no format", input);
  if (convertTo != nullptr && !(format == *convertTo)) Fail("conversion to another format", input);
  if (format.rateHz == 0 || format.channels == 0 ||
      (format.bitsPerSample != 8 && format.bitsPerSample != 16)) {
    Fail("unusable stream format", input);
  }
  const std::uint32_t frameBytes = format.channels * format.bitsPerSample / 8;
  std::uint8_t buffer[4096];
  for (;;) {
    const std::int32_t got = audio.GetData(stream, buffer, sizeof buffer);
    if (got <= 0) break;
    if (static_cast<std::uint32_t>(got) > sizeof buffer || got % frameBytes != 0) {
      Fail("data not in whole frames within the buffer", input);
    }
  }
  audio.StreamFree(stream);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/tellora-fuzz-decode-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  gPath = std::string(folder) + "/sample.wav";
  std::atexit([] {
    std::remove(gPath.c_str());
    rmdir(gPath.substr(0, gPath.rfind('/')).c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::FILE* file = std::fopen(gPath.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::abort();
  }
  static TSdlAudioLibrary audio(TSdlAudioLibrary::TMode::DecodeOnly);
  DecodeWhole(audio, nullptr, input);
  const TStreamFormat wavFormat{44100, 1, 16};
  DecodeWhole(audio, &wavFormat, input);
  return 0;
}
