// Rendering a code sequence all the way: through a callback, into a buffer, into a WAV file.
#include "tellora/render.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "replacing_file.h"
#include "wav_file.h"

namespace tellora {

namespace {

// Counted in frames, so the buffers below multiply it by the channel count.
constexpr std::size_t kWavChunkFrames = 4096;
// RIFF sizes are 32-bit: the file length minus 8 must fit.
constexpr std::uint64_t kMaxFileBytes = std::numeric_limits<std::uint32_t>::max() + 8ull;

// Falls back to EIO when errno is 0, since an error code of value 0 would read as success.
std::error_code WriteError() { return {errno ? errno : EIO, std::generic_category()}; }

}  // namespace

bool RenderTo(const Voice& voice, std::span<const Code> codes, const PcmSink& sink,
              std::size_t chunkFrames) {
  const std::unique_ptr<Rendering> rendering = voice.Start(codes);
  const std::size_t channels = rendering->Format().channels;
  // At least one frame, so that a chunkFrames of 0 still leaves Render room to write.
  std::vector<std::int16_t> chunk(std::max<std::size_t>(chunkFrames, 1) * channels);
  while (const std::size_t frames = rendering->Render(chunk)) {
    // The last chunk may be short, so only the filled part is passed. The span points into a
    // buffer that the next turn overwrites: a sink must copy what it keeps.
    if (!sink(std::span<const std::int16_t>(chunk.data(), frames * channels))) return false;
  }
  return true;
}

std::vector<std::int16_t> RenderToBuffer(const Voice& voice, std::span<const Code> codes) {
  std::vector<std::int16_t> all;
  RenderTo(voice, codes, [&all](std::span<const std::int16_t> samples) {
    all.insert(all.end(), samples.begin(), samples.end());
    return true;
  });
  return all;
}

// The sizes go in last, from the length actually written.
std::error_code WriteWavFile(const std::string& path, const Voice& voice, std::span<const Code> codes,
                             const RenderProgress& progress) {
  const std::unique_ptr<Rendering> rendering = voice.Start(codes);
  const PcmFormat format = rendering->Format();
  std::error_code ec;
  // Any return before Commit destroys out, which removes the temporary file and leaves the target
  // as it was.
  TReplacingFile out(path, ec);
  if (ec) return ec;
  std::FILE* file = out.Stream();
  // Holds the header's place with a data size of 0, so that the samples start at their final
  // offset.
  auto header = voice::WavHeader(static_cast<int>(format.rateHz), static_cast<int>(format.channels), 0);
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) return WriteError();

  std::uint64_t dataBytes = 0;
  std::vector<std::int16_t> chunk(kWavChunkFrames * format.channels);
  std::vector<std::uint8_t> bytes(chunk.size() * 2);
  while (const std::size_t frames = rendering->Render(chunk)) {
    const std::size_t values = frames * format.channels;
    for (std::size_t i = 0; i < values; ++i) {
      // Splitting by shifts gives little-endian bytes on any host: -2 becomes 0xFFFE and is stored
      // as FE, then FF.
      const auto value = static_cast<std::uint16_t>(chunk[i]);
      bytes[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
      bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    dataBytes += values * 2;
    // Tested before the chunk is written. Staying within the limit also keeps the cast of
    // dataBytes to 32 bits below from losing anything.
    if (dataBytes + voice::kWavHeaderBytes > kMaxFileBytes) return std::make_error_code(std::errc::file_too_large);
    if (std::fwrite(bytes.data(), 1, values * 2, file) != values * 2) return WriteError();
    if (progress) progress(rendering->CodesDone(), rendering->CodeCount());
  }
  // Reports completion even when no frame was rendered and the loop never ran.
  if (progress) progress(rendering->CodeCount(), rendering->CodeCount());

  header = voice::WavHeader(static_cast<int>(format.rateHz), static_cast<int>(format.channels),
                            static_cast<std::uint32_t>(dataBytes));
  // The second header has the same length as the first, so it overwrites just that and leaves the
  // samples alone.
  if (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
    return WriteError();
  }
  return out.Commit();
}

}  // namespace tellora
