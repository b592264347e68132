// Rendering a code sequence all the way: through a callback, into a buffer, into a WAV file.
#include "tellora/render.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "files/replacing_file.h"
#include "speech/wav_file.h"
#include "tellora/allophones.hpp"

namespace tellora {

namespace {

// 64 KB of 16-bit mono a write: a whole WAV file of speech costs few system calls.
constexpr std::size_t kWavChunkFrames = 32768;

// EIO stands in when errno says nothing. Callers set errno to 0 before the write, so that an older
// error is not reported as this one.
std::error_code WriteError() { return {errno ? errno : EIO, std::generic_category()}; }

// Asks the source for a piece only when the one before has been rendered to its end, so a long or
// slow source is heard as it comes.
class TPiecesRendering final : public Rendering {
 public:
  TPiecesRendering(const Voice& voice, CodeSource source)
      : FVoice(voice), FSource(std::move(source)) {}

  PcmFormat Format() const override { return FVoice.Format(); }
  std::size_t Render(std::span<std::int16_t> out) override {
    // A piece that gives no frames must not look like the end, so the loop goes on to the next
    // one; 0 is returned only when the source has ended.
    for (;;) {
      if (!FCurrent) {
        FPiece.clear();
        // Once the source has returned false, FEnded keeps it from being asked again by later
        // calls.
        if (FEnded || !FSource(FPiece)) {
          FEnded = true;
          return 0;
        }
        FCurrent = FVoice.Start(FPiece);
        // Grows with each piece fetched, so CodeCount is the number of codes known so far, not the
        // total to come.
        FCounted += FPiece.size();
      }
      if (const std::size_t frames = FCurrent->Render(out)) return frames;
      // Added before the rendering is dropped, so that CodesDone does not fall back: after a piece
      // that counts 3 codes, the next one goes on from 3.
      FDone += FCurrent->CodeCount();
      FCurrent.reset();
    }
  }
  std::size_t CodesDone() const override { return FDone + (FCurrent ? FCurrent->CodesDone() : 0); }
  std::size_t CodeCount() const override { return FCounted; }

 private:
  const Voice& FVoice;
  CodeSource FSource;
  // Cleared only while FCurrent is empty, so the codes stay in place as long as their rendering is
  // in use. It is declared before FCurrent and so destroyed after it.
  std::vector<Code> FPiece;
  std::unique_ptr<Rendering> FCurrent;  // of FPiece
  std::size_t FDone = 0, FCounted = 0;
  bool FEnded = false;
};

// Renderings heard one after the other, each to its end.
class TChainedRendering final : public Rendering {
 public:
  TChainedRendering(PcmFormat format, std::vector<std::unique_ptr<Rendering>> parts)
      : FFormat(format), FParts(std::move(parts)) {}

  PcmFormat Format() const override { return FFormat; }
  std::size_t Render(std::span<std::int16_t> out) override {
    // FNext moves on only when a part returns 0, so the next call resumes the same part and a
    // chunk never holds frames of two parts.
    for (; FNext < FParts.size(); ++FNext) {
      if (const std::size_t frames = FParts[FNext]->Render(out)) return frames;
      FDone += FParts[FNext]->CodeCount();
    }
    return 0;
  }
  std::size_t CodesDone() const override {
    // Past the last part there is none to ask, and FDone holds the whole count.
    return FDone + (FNext < FParts.size() ? FParts[FNext]->CodesDone() : 0);
  }
  std::size_t CodeCount() const override {
    std::size_t count = 0;
    for (const auto& part : FParts) count += part->CodeCount();
    return count;
  }

 private:
  PcmFormat FFormat;
  std::vector<std::unique_ptr<Rendering>> FParts;
  std::size_t FNext = 0, FDone = 0;
};

// Hands the rendering's PCM to write as little-endian bytes, chunk by chunk, and counts them.
// write returns false when it failed.
template <typename Write>
std::error_code WriteData(Rendering& rendering, std::uint64_t& dataBytes, Write write,
                          const RenderProgress& progress) {
  const std::size_t channels = rendering.Format().channels;
  std::vector<std::int16_t> chunk(kWavChunkFrames * channels);
  std::vector<char> bytes(chunk.size() * 2);
  dataBytes = 0;
  while (const std::size_t frames = rendering.Render(chunk)) {
    const std::size_t values = frames * channels;
    for (std::size_t i = 0; i < values; ++i) {
      // Made unsigned first, so that the shift brings in zeros: -2 becomes 0xFFFE and is written
      // as FE, then FF.
      const auto value = static_cast<std::uint16_t>(chunk[i]);
      bytes[2 * i] = static_cast<char>(value & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(value >> 8);
    }
    dataBytes += values * 2;
    // Checked before the write, so the chunk that would pass the limit is not written, though
    // those before it have been.
    if (dataBytes > kMostWavDataBytes) return std::make_error_code(std::errc::value_too_large);
    errno = 0;
    if (!write(bytes.data(), values * 2)) return WriteError();
    if (progress) progress(rendering.CodesDone(), rendering.CodeCount());
  }
  // Progress ends at the full count even when the last chunk was reported short of it or there was
  // no chunk at all.
  if (progress) progress(rendering.CodeCount(), rendering.CodeCount());
  return {};
}

// The length is narrowed to 32 bits, so callers first hold it to kMostWavDataBytes.
auto HeaderFor(const PcmFormat& format, std::uint64_t dataBytes) {
  return WavHeader(static_cast<int>(format.rateHz), static_cast<int>(format.channels),
                   static_cast<std::uint32_t>(dataBytes));
}

// Writes the header with unknown sizes, the data, then the sizes from the length written.
std::error_code WriteMended(TReplacingFile& out, Rendering& rendering,
                            const RenderProgress& progress) {
  std::FILE* file = out.Stream();
  const auto fileWrite = [file](const char* data, std::size_t size) {
    return std::fwrite(data, 1, size, file) == size;
  };
  auto header = HeaderFor(rendering.Format(), 0);
  errno = 0;
  if (!fileWrite(reinterpret_cast<const char*>(header.data()), header.size())) return WriteError();
  std::uint64_t dataBytes = 0;
  // Returning without Commit leaves the target as it was; the destructor of out removes the
  // temporary file.
  if (const std::error_code ec = WriteData(rendering, dataBytes, fileWrite, progress)) return ec;
  // Written over the first header, so it must have the same length, or it would run into the
  // samples.
  header = HeaderFor(rendering.Format(), dataBytes);
  errno = 0;
  // Going back needs a seekable stream, which WriteWavFile has made sure of. The seek also writes
  // out buffered samples, so an error of theirs can show up here.
  if (std::fseek(file, 0, SEEK_SET) != 0 ||
      !fileWrite(reinterpret_cast<const char*>(header.data()), header.size())) {
    return WriteError();
  }
  return out.Commit();
}

// The header gives the length first: the voice counts the frames, then renders them.
template <typename Write>
std::error_code WriteCounted(const Voice& voice, std::span<const Code> codes, Write write,
                             const RenderProgress& progress) {
  // Two bytes a sample: 1000 mono frames make 2000 bytes.
  const std::uint64_t dataBytes = voice.FrameCount(codes) * voice.Format().channels * 2;
  if (dataBytes > kMostWavDataBytes) return std::make_error_code(std::errc::value_too_large);
  const auto header = HeaderFor(voice.Format(), dataBytes);
  errno = 0;
  if (!write(reinterpret_cast<const char*>(header.data()), header.size())) return WriteError();
  // Needed only for the call: the header has already gone out and cannot be mended, so FrameCount
  // must agree with what the rendering gives.
  std::uint64_t written = 0;
  const std::unique_ptr<Rendering> rendering = voice.Start(codes);
  return WriteData(*rendering, written, write, progress);
}

std::error_code WriteCountedFile(TReplacingFile& out, const Voice& voice,
                                 std::span<const Code> codes, const RenderProgress& progress) {
  std::FILE* file = out.Stream();
  const std::error_code ec = WriteCounted(
      voice, codes,
      [file](const char* data, std::size_t size) {
        return std::fwrite(data, 1, size, file) == size;
      },
      progress);
  return ec ? ec : out.Commit();
}

class TScaledRendering final : public Rendering {
 public:
  TScaledRendering(std::unique_ptr<Rendering> inner, double gain)
      : FInner(std::move(inner)), FGain(gain) {}

  PcmFormat Format() const override { return FInner->Format(); }
  std::size_t Render(std::span<std::int16_t> out) override {
    const std::size_t frames = FInner->Render(out);
    // Only the frames just rendered are scaled; whatever lies behind them in out is left alone.
    for (std::int16_t& sample : out.first(frames * Format().channels)) {
      // Clamped before the conversion, so that loud samples flatten instead of wrapping round:
      // 20000 at a gain of 2 gives 32767, not a negative number.
      sample =
          static_cast<std::int16_t>(std::lround(std::clamp(sample * FGain, -32768.0, 32767.0)));
    }
    return frames;
  }
  std::size_t CodesDone() const override { return FInner->CodesDone(); }
  std::size_t CodeCount() const override { return FInner->CodeCount(); }

 private:
  std::unique_ptr<Rendering> FInner;
  double FGain;
};

}  // namespace

// Counts by rendering everything and throwing the samples away, so it costs as much time as a full
// rendering.
std::uint64_t Voice::FrameCount(std::span<const Code> codes) const {
  std::uint64_t frames = 0;
  const std::size_t channels = Format().channels;
  RenderTo(*this, codes, [&](std::span<const std::int16_t> samples) {
    frames += samples.size() / channels;
    return true;
  });
  return frames;
}

ScaledVoice::ScaledVoice(std::shared_ptr<const Voice> inner, double gain)
    : FInner(std::move(inner)), FGain(gain) {}

PcmFormat ScaledVoice::Format() const { return FInner->Format(); }

std::unique_ptr<Rendering> ScaledVoice::Start(std::span<const Code> codes) const {
  return ScaledRendering(FInner->Start(codes), FGain);
}

// Gain changes no lengths, so the inner voice counts and no sample is scaled for it.
std::uint64_t ScaledVoice::FrameCount(std::span<const Code> codes) const {
  return FInner->FrameCount(codes);
}

std::unique_ptr<Rendering> ScaledRendering(std::unique_ptr<Rendering> rendering, double gain) {
  // A gain of exactly 1 gives the rendering back unwrapped, which spares a multiplication for each
  // sample.
  if (gain == 1.0) return rendering;
  return std::make_unique<TScaledRendering>(std::move(rendering), gain);
}

// Returns false as soon as sink does, and true when the rendering came to its end. The span given
// to sink is valid only during that call, since the next chunk overwrites it.
bool RenderTo(const Voice& voice, std::span<const Code> codes, const PcmSink& sink,
              std::size_t chunkFrames) {
  const std::unique_ptr<Rendering> rendering = voice.Start(codes);
  const std::size_t channels = rendering->Format().channels;
  // At least one frame: with an empty buffer a rendering could only return 0, which would pass for
  // its end.
  std::vector<std::int16_t> chunk(std::max<std::size_t>(chunkFrames, 1) * channels);
  while (const std::size_t frames = rendering->Render(chunk)) {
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

// The rendering keeps a reference to voice, so voice must outlive it; the source is moved in.
std::unique_ptr<Rendering> RenderPieces(const Voice& voice, CodeSource source) {
  return std::make_unique<TPiecesRendering>(voice, std::move(source));
}

std::unique_ptr<Rendering> RenderTestPhonemes(const Voice& voice) {
  std::vector<std::unique_ptr<Rendering>> allophones;
  // All 64 renderings are started here, before the first is heard, and are then played in code
  // order.
  for (int code = 0; code < kAllophoneCount; ++code) {
    const Code alone{static_cast<std::uint8_t>(code), true};
    allophones.push_back(voice.Start(std::span(&alone, 1)));
  }
  return std::make_unique<TChainedRendering>(voice.Format(), std::move(allophones));
}

std::error_code WriteWavFile(const std::string& path, const Voice& voice,
                             std::span<const Code> codes, const RenderProgress& progress) {
  std::error_code ec;
  TReplacingFile out(path, ec);
  if (ec) return ec;
  // What cannot go back to its start needs the length in its header at once, so the codes are gone
  // through twice: once to count, once to write.
  if (!out.Seekable()) return WriteCountedFile(out, voice, codes, progress);
  const std::unique_ptr<Rendering> rendering = voice.Start(codes);
  return WriteMended(out, *rendering, progress);
}

std::error_code WriteWavFile(const std::string& path, const Voice& voice,
                             const CodeSource& source) {
  std::error_code ec;
  TReplacingFile out(path, ec);
  if (ec) return ec;
  // The temporary rendering lives until the end of the whole return expression, so it outlasts the
  // call that uses it.
  if (out.Seekable()) return WriteMended(out, *RenderPieces(voice, source), {});
  // The source can be drained only once, but counting and writing both need the codes, so they are
  // gathered first.
  std::vector<Code> all, piece;
  while (source(piece)) {
    all.insert(all.end(), piece.begin(), piece.end());
    piece.clear();
  }
  return WriteCountedFile(out, voice, all, {});
}

// The stream is not asked to seek, so the length is counted beforehand. Flushing it is left to the
// caller.
std::error_code WriteWav(std::ostream& out, const Voice& voice, std::span<const Code> codes) {
  return WriteCounted(
      voice, codes,
      [&out](const char* data, std::size_t size) {
        return static_cast<bool>(out.write(data, static_cast<std::streamsize>(size)));
      },
      {});
}

}  // namespace tellora
