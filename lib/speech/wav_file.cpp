/*
 * Turns WAV bytes into interleaved 16-bit samples, and such samples back into a file. ReadWav
 * fetches the bytes and hands them to ParseWav, which walks the chunks, has ParseFormat check the
 * encoding before any sample is decoded, and then runs each value through Decode. Refusals travel
 * as EWavError; those raised while parsing carry no path until ReadWav adds it. WriteWav builds
 * the whole file in memory behind the header from WavHeader, and only then opens the replacing
 * file and commits it.
 */
#include "speech/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "files/regular_file.h"
#include "files/replacing_file.h"

namespace tellora {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Room for the longest sample at the highest rate in the widest format with a few channels.
constexpr std::size_t kLargestFileBytes = 64u << 20;

// Lowest byte first, whatever the host's byte order: 1036 (0x40C) in 4 bytes becomes 0C 04 00 00.
void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Does no bounds check: the caller makes sure that at + bytes lies within in. More than 4 bytes
// would not fit the result.
std::uint32_t GetLe(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[at + i];
  return value;
}

struct TFormat {
  std::uint16_t tag = 0;
  std::uint32_t channels = 0;
  std::uint32_t rateHz = 0;
  std::uint32_t bits = 0;
};

[[noreturn]] void Refuse(std::string reason) { throw EWavError(std::move(reason)); }

TFormat ParseFormat(std::span<const std::uint8_t> body) {
  if (body.size() < 16) Refuse("its format chunk is cut short");
  TFormat format{static_cast<std::uint16_t>(GetLe(body, 0, 2)), GetLe(body, 2, 2),
                 GetLe(body, 4, 4), GetLe(body, 14, 2)};
  // The sub-format's GUID begins with the format tag it stands for.
  if (format.tag == kFormatExtensible) {
    // The sub-format starts at byte 24 and its tag takes two bytes, hence 26.
    if (body.size() < 26) Refuse("its extensible format chunk is cut short");
    format.tag = static_cast<std::uint16_t>(GetLe(body, 24, 2));
  }
  const bool pcm = format.tag == kFormatPcm && (format.bits == 8 || format.bits == 16 ||
                                                format.bits == 24 || format.bits == 32);
  const bool floating = format.tag == kFormatFloat && (format.bits == 32 || format.bits == 64);
  // The tag is tested before the bit depth, so that an unknown encoding is reported as such and
  // not as an unsupported depth.
  if (format.tag != kFormatPcm && format.tag != kFormatFloat) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "0x%04X", format.tag);
    Refuse(std::string("its encoding (format ") + tag + ") is neither PCM nor floating point");
  }
  if (!pcm && !floating) {
    Refuse(std::to_string(format.bits) + "-bit " +
           (format.tag == kFormatPcm ? "PCM" : "floating point") + " is not supported");
  }
  if (format.channels == 0) Refuse("it has no channels");
  if (format.rateHz < kLowestRateHz || format.rateHz > kHighestRateHz) {
    Refuse("its sample rate of " + std::to_string(format.rateHz) +
           " Hz is outside 4,000 to 192,000 Hz");
  }
  return format;
}

std::int16_t FromFloat(double value) {
  // clamp would let a NaN through, and lround has no defined result for one.
  if (!(value == value)) return 0;  // NaN
  // Clamping first keeps loud values from wrapping. The scale is symmetric: 1.0 gives 32767, -1.0
  // gives -32767, and 0.5 (16383.5) rounds to 16384.
  return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

// One value of a sample in the file's encoding, as 16 bits.
std::int16_t Decode(const TFormat& format, const std::uint8_t* at) {
  if (format.tag == kFormatFloat) {
    if (format.bits == 32) {
      float value;
      // Copied rather than cast, since the value may lie at an address not aligned for a float.
      std::memcpy(&value, at, sizeof value);
      return FromFloat(value);
    }
    double value;
    std::memcpy(&value, at, sizeof value);
    return FromFloat(value);
  }
  switch (format.bits) {
    // 8-bit PCM is unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    case 8: return static_cast<std::int16_t>((at[0] - 128) * 256);
    case 16: return static_cast<std::int16_t>(at[0] | at[1] << 8);
    // The wider depths keep their top two bytes and drop the rest without rounding.
    case 24: return static_cast<std::int16_t>(at[1] | at[2] << 8);
    default: return static_cast<std::int16_t>(at[2] | at[3] << 8);
  }
}

}  // namespace

TWavData ParseWav(std::span<const std::uint8_t> file) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
    Refuse("it is not a WAV file");
  }
  std::span<const std::uint8_t> formatBody, data;
  bool haveData = false;
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::uint32_t size = GetLe(file, at + 4, 4);
    const std::size_t body = at + 8;
    // Never reaches past the end of the file, whatever size the chunk claims. A clipped format
    // chunk is still judged by ParseFormat; a clipped data chunk is refused below.
    const std::size_t available = std::min<std::size_t>(size, file.size() - body);
    if (std::memcmp(&file[at], "fmt ", 4) == 0 && formatBody.empty()) {
      formatBody = file.subspan(body, available);
    } else if (std::memcmp(&file[at], "data", 4) == 0 && !haveData) {
      if (available < size) {
        Refuse("it is cut short: " + std::to_string(available) + " of the " + std::to_string(size) +
               " bytes of its sound are there");
      }
      data = file.subspan(body, available);
      // A flag of its own, because a data chunk of zero bytes is valid and gives no frames, while
      // a missing one is refused.
      haveData = true;
    }
    // Chunks start at even offsets, so an odd size is followed by a pad byte: a body of 5 bytes at
    // offset 20 puts the next chunk at 26.
    at = body + static_cast<std::size_t>(size) + (size & 1);
  }
  if (formatBody.empty()) Refuse("it has no format chunk");
  const TFormat format = ParseFormat(formatBody);
  if (!haveData) Refuse("it has no data chunk");

  const std::size_t valueBytes = format.bits / 8;
  // ParseFormat has ruled out zero channels and zero bits, so the divisor is not zero. An
  // incomplete last frame is dropped: 10 bytes of 16-bit stereo give 2 frames.
  const std::size_t frames = data.size() / (valueBytes * format.channels);
  if (frames > static_cast<std::size_t>(kLongestSampleSeconds) * format.rateHz) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(frames) / format.rateHz);
    Refuse(std::string("it lasts ") + seconds + " s; a sample may last at most 5 s");
  }
  TWavData wav;
  wav.sampleRateHz = static_cast<int>(format.rateHz);
  wav.channels = static_cast<int>(format.channels);
  wav.samples.resize(frames * format.channels);
  for (std::size_t i = 0; i < wav.samples.size(); ++i)
    wav.samples[i] = Decode(format, &data[i * valueBytes]);
  return wav;
}

TWavData ReadWav(const std::string& path) {
  std::string bytes;
  try {
    bytes = ReadRegularFile(path, kLargestFileBytes);
  } catch (const EFileRefused& refused) {
    throw EWavError(path, refused.what());
  }
  try {
    return ParseWav({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  } catch (const EWavError& error) {
    // Rebuilt from the bare reason, so that the path is put in front of it just once.
    throw EWavError(path, error.Reason());
  }
}

std::array<std::uint8_t, kWavHeaderBytes> WavHeader(int rateHz, int channels,
                                                    std::uint32_t dataBytes) {
  const auto blockAlign = static_cast<std::uint32_t>(channels * 2);
  std::array<std::uint8_t, kWavHeaderBytes> header{};
  std::memcpy(&header[0], "RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: the other 36 of the header, plus the
  // samples.
  PutLe(&header[4], dataBytes + 36, 4);
  std::memcpy(&header[8], "WAVEfmt ", 8);
  PutLe(&header[16], 16, 4);  // length of the format block
  PutLe(&header[20], kFormatPcm, 2);
  PutLe(&header[22], static_cast<std::uint32_t>(channels), 2);
  PutLe(&header[24], static_cast<std::uint32_t>(rateHz), 4);
  // Bytes per second: 44,100 Hz in stereo has 4-byte frames and gives 176,400.
  PutLe(&header[28], static_cast<std::uint32_t>(rateHz) * blockAlign, 4);
  PutLe(&header[32], blockAlign, 2);
  PutLe(&header[34], 16, 2);
  std::memcpy(&header[36], "data", 4);
  PutLe(&header[40], dataBytes, 4);
  return header;
}

void WriteWav(const std::string& path, const TWavData& wav) {
  std::vector<std::uint8_t> bytes(kWavHeaderBytes + wav.samples.size() * 2);
  const auto header =
      WavHeader(wav.sampleRateHz, wav.channels, static_cast<std::uint32_t>(wav.samples.size() * 2));
  std::copy(header.begin(), header.end(), bytes.begin());
  for (std::size_t i = 0; i < wav.samples.size(); ++i)
    PutLe(&bytes[kWavHeaderBytes + 2 * i], static_cast<std::uint16_t>(wav.samples[i]), 2);
  std::error_code ec;
  TReplacingFile file(path, ec);
  // A short write may leave errno at zero, which would read as success; EIO then stands in, and
  // Commit is skipped.
  if (!ec && std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size())
    ec = {errno ? errno : EIO, std::generic_category()};
  if (!ec) ec = file.Commit();
  if (ec) throw EWavError(path, "cannot write it: " + ec.message());
}

}  // namespace tellora
