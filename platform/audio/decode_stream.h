#pragma once
// One sound file decoded by libsndfile into PCM bytes, converted by SDL when another format is asked.

#include <cstdint>
#include <memory>
#include <vector>

#include "audio_library.h"

struct sf_private_tag;
struct _SDL_AudioStream;

namespace tellora {

class TDecodeStream {
 public:
  // Null when the file cannot be decoded or not converted to convertTo.
  static std::unique_ptr<TDecodeStream> Open(const char* path, const TStreamFormat* convertTo);
  ~TDecodeStream();
  TDecodeStream(const TDecodeStream&) = delete;
  TDecodeStream& operator=(const TDecodeStream&) = delete;

  // The format of the bytes that Read delivers.
  const TStreamFormat& Format() const { return FFormat; }
  bool HasData() const;
  // Whole frames placed in buffer, 0 once the stream has ended, -1 on a decoding error.
  std::int32_t Read(void* buffer, std::uint32_t bytes);
  // Everything that is left.
  std::vector<std::uint8_t> ReadAll();

 private:
  sf_private_tag* FFile;
  std::uint32_t FFileChannels;
  std::int64_t FFramesLeft;
  TStreamFormat FFormat;
  _SDL_AudioStream* FConverter = nullptr;  // null when the file's format is the one delivered
  bool FConverterFlushed = false;
  std::vector<std::int16_t> FFrames;

  TDecodeStream(sf_private_tag* file, std::uint32_t fileChannels, std::int64_t frames,
                TStreamFormat format);
  std::uint32_t FrameBytes() const { return FFormat.channels * FFormat.bitsPerSample / 8; }
  // Up to frames frames of the file as native 16-bit samples into FFrames; -1 on error.
  std::int64_t ReadFileFrames(std::int64_t frames);
  std::int32_t ReadDirect(std::uint8_t* out, std::uint32_t bytes);
  std::int32_t ReadConverted(std::uint8_t* out, std::uint32_t bytes);
};

}  // namespace tellora
