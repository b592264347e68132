// The WAV reader on arbitrary files, and the conversion of what it takes to a voice's format: a
// file it takes must be a sample a voice can hold, and convert to the length its rate promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "diagnostics.h"
#include "speech/pcm_convert.h"
#include "speech/wav_file.h"

using tellora::fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  tellora::TWavData wav;
  try {
    wav = tellora::ParseWav({data, size});
  } catch (const tellora::EWavError& error) {
    if (error.Reason().empty()) Fail("a refusal without a reason", input);
    return 0;  // refused: fine, as long as it said why
  }
  if (wav.sampleRateHz < tellora::kLowestRateHz || wav.sampleRateHz > tellora::kHighestRateHz ||
      wav.channels <= 0) {
    Fail("a file taken in a format no voice can hold", input);
  }
  if (wav.samples.size() % wav.channels != 0) Fail("samples not in whole frames", input);
  if (wav.Frames() > static_cast<std::size_t>(wav.sampleRateHz) * tellora::kLongestSampleSeconds) {
    Fail("a sample longer than 5 s taken", input);
  }
  const tellora::PcmFormat from{static_cast<std::uint32_t>(wav.sampleRateHz),
                                static_cast<std::uint32_t>(wav.channels)};
  const tellora::PcmFormat voice{22050, 1};
  const auto converted = tellora::ConvertPcm(wav.samples, from, voice);
  const double expected = static_cast<double>(wav.Frames()) * voice.rateHz / from.rateHz;
  if (static_cast<double>(converted.size()) < expected - 1 ||
      static_cast<double>(converted.size()) > expected + 1) {
    Fail("conversion changed the length", input);
  }
  return 0;
}
