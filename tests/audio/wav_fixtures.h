#pragma once
// Small WAV files and temporary folders that the audio and speech tests make for themselves.

#include <cstdint>
#include <string>
#include <vector>

#include "audio_library.h"

namespace tellora::testing {

using TBytes = std::vector<std::uint8_t>;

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

// frames frames of data in format, never zero and different for every seed, so that each
// sample can be found again in a longer stream.
TBytes Pcm(const TStreamFormat& format, std::size_t frames, int seed);

// A PCM WAV file of data. declaredDataBytes, when not negative, is written as the data size
// instead of the true one (a file cut short claims more).
void WriteWav(const std::string& path, const TStreamFormat& format, const TBytes& data,
              long long declaredDataBytes = -1);

void WriteFile(const std::string& path, const std::string& contents);
TBytes ReadFile(const std::string& path);

// All 64 sample files "<NAME>.wav" in folder, code c made of Pcm(format, frames, c).
void WriteVoice(const std::string& folder, const TStreamFormat& format, std::size_t frames);

}  // namespace tellora::testing
