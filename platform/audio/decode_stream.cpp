/*
 * Decodes a sound file through libsndfile into native 16-bit frames, then delivers them as bytes
 * along one of two paths: packed directly, or passed through an SDL audio stream. Open picks the
 * path by comparing the file's own format with the delivered one, and Read follows it from then
 * on. Both paths draw on ReadFileFrames, which keeps the count of frames left in the file. The
 * converting path also has frames waiting inside the converter, so it ends only when the file is
 * used up, the converter flushed and its output taken.
 */
#include "decode_stream.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>

namespace tellora {

namespace {

// Frames taken from the file at a time. Small, because SDL 2.26's converter loses up to a
// thousand frames at the end of a stream that was fed in larger pieces.
constexpr std::int64_t kFileChunkFrames = 256;

// Any other encoding, such as 24-bit or float, counts as 16-bit, since that is how sf_readf_short
// hands it over.
bool IsEightBit(int sndfileFormat) {
  const int sub = sndfileFormat & SF_FORMAT_SUBMASK;
  return sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8;
}

SDL_AudioFormat SdlFormat(const TStreamFormat& format) {
  return format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
}

// SDL's converter miscomputes its buffers for absurd rates, so no real file's rate is refused
// but a damaged header's is.
constexpr std::uint32_t kHighestRateHz = 384000;

// The limit of 255 channels keeps the casts to Uint8 in Open exact: 256 would become 0. A negative
// rate in a header turns into a huge unsigned number and fails the upper limit.
bool IsDeliverable(const TStreamFormat& format) {
  return format.rateHz > 0 && format.rateHz <= kHighestRateHz && format.channels > 0 &&
         format.channels <= 255 &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16);
}

}  // namespace

std::unique_ptr<TDecodeStream> TDecodeStream::Open(const char* path,
                                                   const TStreamFormat* convertTo) {
  if (convertTo != nullptr && !IsDeliverable(*convertTo)) return nullptr;
  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (file == nullptr) return nullptr;
  const TStreamFormat own{static_cast<std::uint32_t>(info.samplerate),
                          static_cast<std::uint32_t>(info.channels),
                          IsEightBit(info.format) ? 8u : 16u};
  if (!IsDeliverable(own)) {
    sf_close(file);
    return nullptr;
  }
  // From here the stream owns file, so the failure return below closes it through the destructor;
  // the earlier one has to call sf_close itself.
  std::unique_ptr<TDecodeStream> stream(
      new TDecodeStream(file, own.channels, info.frames, convertTo ? *convertTo : own));
  if (stream->FFormat != own) {
    // The source side is what sf_readf_short gives: native-endian 16-bit at the file's rate.
    stream->FConverter =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(own.channels), static_cast<int>(own.rateHz),
                           SdlFormat(stream->FFormat), static_cast<Uint8>(stream->FFormat.channels),
                           static_cast<int>(stream->FFormat.rateHz));
    if (stream->FConverter == nullptr) return nullptr;
  }
  return stream;
}

TDecodeStream::TDecodeStream(SNDFILE* file, std::uint32_t fileChannels, std::int64_t frames,
                             TStreamFormat format)
    : FFile(file), FFileChannels(fileChannels), FFramesLeft(frames), FFormat(format) {}

TDecodeStream::~TDecodeStream() {
  if (FConverter != nullptr) SDL_FreeAudioStream(FConverter);
  sf_close(FFile);
}

bool TDecodeStream::HasData() const {
  if (FFramesLeft > 0) return true;
  // Before the flush this is true even with nothing available, because the converter may still
  // hold back a tail. A Read after a true answer can therefore return 0.
  return FConverter != nullptr && (!FConverterFlushed || SDL_AudioStreamAvailable(FConverter) > 0);
}

std::int64_t TDecodeStream::ReadFileFrames(std::int64_t frames) {
  frames = std::min(frames, FFramesLeft);
  FFrames.resize(static_cast<std::size_t>(frames) * FFileChannels);
  const sf_count_t got = sf_readf_short(FFile, FFrames.data(), frames);
  if (sf_error(FFile) != SF_ERR_NO_ERROR) {
    // With no frames left, a later call does not try the damaged place again, and a direct stream
    // reports its end.
    FFramesLeft = 0;
    return -1;
  }
  // A file shorter than its header says ends where its data ends.
  FFramesLeft = got < frames ? 0 : FFramesLeft - got;
  return got;
}

std::int32_t TDecodeStream::Read(void* buffer, std::uint32_t bytes) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  return FConverter == nullptr ? ReadDirect(out, bytes) : ReadConverted(out, bytes);
}

std::int32_t TDecodeStream::ReadDirect(std::uint8_t* out, std::uint32_t bytes) {
  // The division drops a partial frame: for 16-bit stereo, 10 bytes make 2 frames of 4 bytes, and
  // 8 is returned.
  const std::int64_t got = ReadFileFrames(bytes / FrameBytes());
  if (got < 0) return -1;
  const std::size_t values = static_cast<std::size_t>(got) * FFileChannels;
  for (std::size_t i = 0; i < values; ++i) {
    const auto value = static_cast<std::uint16_t>(FFrames[i]);
    // The 8-bit case keeps the high byte and flips its top bit, so silence 0 becomes 128 and
    // -32768 becomes 0.
    if (FFormat.bitsPerSample == 8) {
      *out++ = static_cast<std::uint8_t>((value >> 8) ^ 0x80);  // signed to unsigned 8-bit
    } else {
      *out++ = static_cast<std::uint8_t>(value & 0xFF);
      *out++ = static_cast<std::uint8_t>(value >> 8);
    }
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(got) * FrameBytes());
}

std::int32_t TDecodeStream::ReadConverted(std::uint8_t* out, std::uint32_t bytes) {
  const std::uint32_t wanted = bytes / FrameBytes() * FrameBytes();
  // Feeds the converter until it can fill the request. Once the file is used up, a single flush
  // releases the tail, and the next turn either finds enough or leaves the loop with less.
  // Flushing earlier would end the converter's input in the middle of the sound.
  while (static_cast<std::uint32_t>(SDL_AudioStreamAvailable(FConverter)) < wanted) {
    if (FFramesLeft > 0) {
      const std::int64_t got = ReadFileFrames(kFileChunkFrames);
      if (got < 0) return -1;
      const int putBytes = static_cast<int>(got * FFileChannels * sizeof(std::int16_t));
      if (SDL_AudioStreamPut(FConverter, FFrames.data(), putBytes) != 0) return -1;
    } else if (!FConverterFlushed) {
      SDL_AudioStreamFlush(FConverter);
      FConverterFlushed = true;
    } else {
      break;
    }
  }
  const auto available = static_cast<std::uint32_t>(SDL_AudioStreamAvailable(FConverter));
  const std::uint32_t take = std::min(wanted, available / FrameBytes() * FrameBytes());
  if (take == 0) return 0;
  const int got = SDL_AudioStreamGet(FConverter, out, static_cast<int>(take));
  return got < 0 ? -1 : got;
}

std::vector<std::uint8_t> TDecodeStream::ReadAll() {
  constexpr std::uint32_t kChunkBytes = 65536;
  std::vector<std::uint8_t> all;
  while (HasData()) {
    const std::size_t used = all.size();
    all.resize(used + kChunkBytes);
    const std::int32_t got = Read(all.data() + used, kChunkBytes);
    // Cuts the chunk back to the bytes that arrived. An error adds nothing and ends the loop, so
    // what was decoded before it is still returned.
    all.resize(used + static_cast<std::size_t>(std::max(got, 0)));
    if (got <= 0) break;
  }
  return all;
}

}  // namespace tellora
