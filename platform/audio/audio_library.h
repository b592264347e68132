#pragma once
// The audio library the engine speaks through: output, samples, playback and decoding streams.
// Handles are non-zero and never reused within one library; 0 means failure or "no such thing".

#include <cstdint>

namespace tellora {

// The format in which a decoding stream delivers its data: interleaved frames of little-endian
// signed 16-bit samples, or unsigned 8-bit samples, as in a PCM WAV file.
struct TStreamFormat {
  std::uint32_t rateHz = 0;
  std::uint32_t channels = 0;
  std::uint32_t bitsPerSample = 0;  // 8 or 16

  friend bool operator==(const TStreamFormat&, const TStreamFormat&) = default;
};

class TAudioLibrary {
 public:
  virtual ~TAudioLibrary() = default;

  // Sets up the default output device at rateHz. False when there is no output.
  virtual bool Init(std::uint32_t rateHz) = 0;
  // Loads a sample from a sound file; 0 when it cannot be loaded.
  virtual std::uint32_t SampleLoad(const char* path) = 0;
  // Starts one playback of a sample right after every playback started before it has ended,
  // with nothing in between; returns its channel.
  virtual std::uint32_t SamplePlay(std::uint32_t sample) = 0;
  // A channel: true while it has not finished playing. A decoding stream: true while data is left.
  virtual bool IsActive(std::uint32_t handle) = 0;
  // Sleeps until a channel has finished playing.
  virtual void WaitEnd(std::uint32_t channel) = 0;
  // Frees every sample, stream and the output.
  virtual void Free() = 0;

  // Opens a file as a decode-only stream; 0 when it cannot be opened. The stream delivers the
  // file's own format, or convertTo when that is not null.
  virtual std::uint32_t StreamCreateFile(const char* path, const TStreamFormat* convertTo) = 0;
  virtual bool GetInfo(std::uint32_t stream, TStreamFormat& format) = 0;
  // Decoded bytes placed in buffer (whole frames only; 0 once the stream has ended), or -1 on error.
  virtual std::int32_t GetData(std::uint32_t stream, void* buffer, std::uint32_t bytes) = 0;
  virtual void StreamFree(std::uint32_t stream) = 0;
};

}  // namespace tellora
