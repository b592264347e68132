#pragma once
// 16-bit mono PCM WAV files with the plain 44-byte header.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tellora::voice {

struct TWavData {
  int sampleRateHz = 0;
  std::vector<std::int16_t> samples;
};

class EWavError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void WriteWav(const std::string& path, const TWavData& wav);
// Reads a 16-bit mono PCM file; anything else throws EWavError.
TWavData ReadWav(const std::string& path);

}  // namespace tellora::voice
