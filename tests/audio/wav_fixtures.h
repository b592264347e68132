#pragma once
// Small WAV files and temporary folders that the audio and speech tests make for themselves.

#include <cstdint>
#include <string>
#include <vector>

namespace tellora::testing {

using TBytes = std::vector<std::uint8_t>;

// The encoding of a test file: PCM of 8, 16, 24 or 32 bits (tag 1), or floating point of 32 or
// 64 bits (tag 3).
struct TWavFormat {
  std::uint32_t rateHz = 22050;
  std::uint32_t channels = 1;
  std::uint32_t bitsPerSample = 16;
  std::uint16_t tag = 1;

  friend bool operator==(const TWavFormat&, const TWavFormat&) = default;
};

// A folder of its own under the system's temporary folder, removed with everything in it.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

// frames frames of 16-bit values, never zero and different for every seed, so that each sample
// can be found again in a longer stream.
std::vector<std::int16_t> Values(std::size_t frames, std::uint32_t channels, int seed);
// The same values encoded in format (8 bits keep the high byte of each, wider formats all of it).
TBytes Pcm(const TWavFormat& format, std::size_t frames, int seed);
// What the reader gives for Pcm(format, frames, seed): 16-bit values.
std::vector<std::int16_t> Decoded(const TWavFormat& format, std::size_t frames, int seed);
// Little-endian bytes of 16-bit values.
TBytes Bytes(const std::vector<std::int16_t>& values);

// A WAV file of data. declaredDataBytes, when not negative, is written as the data size
// instead of the true one (a file cut short claims more).
void WriteWav(const std::string& path, const TWavFormat& format, const TBytes& data,
              long long declaredDataBytes = -1);

void WriteFile(const std::string& path, const std::string& contents);
TBytes ReadFile(const std::string& path);

// All 64 sample files "<NAME>.wav" in folder, code c made of Pcm(format, frames, c).
void WriteVoice(const std::string& folder, const TWavFormat& format, std::size_t frames);

}  // namespace tellora::testing
