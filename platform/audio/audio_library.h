#pragma once
// The audio library the engine speaks through: output, samples, playback and decoding streams.
// Handles are non-zero; 0 means failure or "no such thing".

#include <cstdint>

namespace tellora {

struct TStreamFormat {
  std::uint32_t rateHz = 0;
  std::uint32_t channels = 0;
  std::uint32_t flags = 0;  // bit 0: 8-bit samples, else 16-bit
};

class TAudioLibrary {
 public:
  virtual ~TAudioLibrary() = default;

  // Sets up the output device at rateHz. False when there is no output.
  virtual bool Init(int device, std::uint32_t rateHz) = 0;
  // Loads a sample from a WAV file; 0 when it cannot be loaded.
  virtual std::uint32_t SampleLoad(const char* path, std::uint32_t maxPlaybacks) = 0;
  // Starts one playback of a sample; returns its channel.
  virtual std::uint32_t SamplePlay(std::uint32_t sample) = 0;
  // 1 while a channel plays; for a decoding stream non-zero while data is left.
  virtual std::uint32_t IsActive(std::uint32_t handle) = 0;
  // Frees every sample, stream and the output.
  virtual void Free() = 0;

  // Opens a file as a decode-only stream; 0 when it cannot be opened.
  virtual std::uint32_t StreamCreateFile(const char* path) = 0;
  virtual bool GetInfo(std::uint32_t stream, TStreamFormat& format) = 0;
  // Decoded bytes placed in buffer, or -1 on error.
  virtual std::int32_t GetData(std::uint32_t stream, void* buffer, std::uint32_t bytes) = 0;
  virtual void StreamFree(std::uint32_t stream) = 0;
};

}  // namespace tellora
