#pragma once
// The program's one WAV reader and writer. The reader takes PCM of 8, 16, 24 or 32 bits and
// floating point of 32 or 64 bits, with any number of channels, and gives 16-bit samples; it
// refuses what cannot be a sample of a voice. The writer writes 16-bit PCM with the plain
// 44-byte header.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tellora {

// What a sample may be: a rate of 4,000 to 192,000 Hz, and at most 5 s long.
inline constexpr int kLowestRateHz = 4000;
inline constexpr int kHighestRateHz = 192000;
inline constexpr int kLongestSampleSeconds = 5;

inline constexpr std::size_t kWavHeaderBytes = 44;

struct TWavData {
  int sampleRateHz = 0;
  std::vector<std::int16_t> samples;  // interleaved
  int channels = 1;

  std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

class EWavError : public std::runtime_error {
 public:
  explicit EWavError(std::string reason) : EWavError("", std::move(reason)) {}
  EWavError(const std::string& path, std::string reason)
      : std::runtime_error(path.empty() ? reason : path + ": " + reason),
        FReason(std::move(reason)) {}
  // Why, without the file's name.
  const std::string& Reason() const { return FReason; }

 private:
  std::string FReason;
};

// Reads a WAV file; EWavError says why one is refused.
TWavData ReadWav(const std::string& path);
// The same for the bytes of a file.
TWavData ParseWav(std::span<const std::uint8_t> file);

// Writes a 16-bit PCM file. The file at path is replaced only by a complete one.
void WriteWav(const std::string& path, const TWavData& wav);

// The header of a 16-bit PCM file with dataBytes of samples.
std::array<std::uint8_t, kWavHeaderBytes> WavHeader(int rateHz, int channels,
                                                    std::uint32_t dataBytes);

}  // namespace tellora
