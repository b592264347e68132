// WAV rendering: the decoded samples of a code string, end to end, under one RIFF/WAVE header.
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "audio_library.h"
#include "sp0256emulator.h"
#include "speech/allophones.h"
#include "speech/replacing_file.h"
#include "speech/sample_files.h"

namespace tellora {

namespace {

constexpr int kTemplateCode = 24;  // AA: its file gives the header its format
// The format of the header when no sample file can be opened.
constexpr TStreamFormat kFallbackFormat{22050, 1, 16};
constexpr std::uint32_t kCopyBufferBytes = 20000;
constexpr std::size_t kHeaderBytes = 44;
// RIFF sizes are 32-bit: the file length minus 8 must fit.
constexpr std::uint64_t kMaxFileBytes = std::numeric_limits<std::uint32_t>::max() + 8ull;

using TBytes = std::vector<std::uint8_t>;

void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The 44-byte header, its two sizes still 0.
std::array<std::uint8_t, kHeaderBytes> HeaderFor(const TStreamFormat& format) {
  const std::uint32_t blockAlign = format.channels * format.bitsPerSample / 8;
  std::array<std::uint8_t, kHeaderBytes> header{};
  std::memcpy(&header[0], "RIFF", 4);
  std::memcpy(&header[8], "WAVEfmt ", 8);
  PutLe(&header[16], 16, 4);  // length of the format block
  PutLe(&header[20], 1, 2);   // PCM
  PutLe(&header[22], format.channels, 2);
  PutLe(&header[24], format.rateHz, 4);
  PutLe(&header[28], format.rateHz * blockAlign, 4);
  PutLe(&header[32], blockAlign, 2);
  PutLe(&header[34], format.bitsPerSample, 2);
  std::memcpy(&header[36], "data", 4);
  return header;
}

bool IsCode(unsigned char byte) { return byte >= 1 && byte <= kAllophoneCount; }

std::optional<TStreamFormat> FileFormat(TAudioLibrary& audio, const std::string& path) {
  const std::uint32_t stream = audio.StreamCreateFile(path.c_str(), nullptr);
  if (stream == 0) return std::nullopt;
  TStreamFormat format;
  const bool known = audio.GetInfo(stream, format);
  audio.StreamFree(stream);
  return known ? std::optional(format) : std::nullopt;
}

// The format of AA's file; failing that, of the first sample of the codes that opens.
TStreamFormat HeaderFormat(TAudioLibrary* audio, const std::array<std::string, kAllophoneCount>& paths,
                           const unsigned char* codes) {
  if (audio == nullptr) return kFallbackFormat;
  if (auto format = FileFormat(*audio, paths[kTemplateCode])) return *format;
  for (const unsigned char* p = codes; *p != 0; ++p) {
    if (!IsCode(*p)) continue;
    if (auto format = FileFormat(*audio, paths[*p - 1])) return *format;
  }
  return kFallbackFormat;
}

// A sample's data in the header's format; empty when its file cannot be decoded. A read error
// keeps what came before it.
TBytes DecodedData(TAudioLibrary& audio, const std::string& path, const TStreamFormat& format) {
  TBytes data;
  const std::uint32_t stream = audio.StreamCreateFile(path.c_str(), &format);
  if (stream == 0) return data;
  while (audio.IsActive(stream)) {
    const std::size_t used = data.size();
    data.resize(used + kCopyBufferBytes);
    const std::int32_t got = audio.GetData(stream, data.data() + used, kCopyBufferBytes);
    data.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got <= 0) break;
  }
  audio.StreamFree(stream);
  return data;
}

bool Write(std::FILE* file, const void* bytes, std::size_t count) {
  return count == 0 || std::fwrite(bytes, 1, count, file) == count;  // an empty vector has no data()
}

std::error_code WriteError() { return {errno ? errno : EIO, std::generic_category()}; }

}  // namespace

// Each sample is decoded once per call, however often its code occurs, and the sizes go in last,
// from the length actually written.
std::error_code TSP0256Emulator::RenderWav(const char* path, const unsigned char* codes,
                                           const TRenderProgress& progress) {
  const auto paths = SampleFilePaths(FPhonemeFolder);
  const TStreamFormat format = HeaderFormat(FAudio, paths, codes);

  std::error_code ec;
  TReplacingFile out(path, ec);
  if (ec) return ec;
  std::FILE* file = out.Stream();
  auto header = HeaderFor(format);
  if (!Write(file, header.data(), header.size())) return WriteError();

  const std::size_t codeCount = std::strlen(reinterpret_cast<const char*>(codes));
  std::array<std::optional<TBytes>, kAllophoneCount> decoded;
  std::uint64_t fileBytes = kHeaderBytes;
  for (std::size_t i = 0; i < codeCount; ++i) {
    if (IsCode(codes[i]) && FAudio != nullptr) {
      std::optional<TBytes>& data = decoded[codes[i] - 1];
      if (!data) data = DecodedData(*FAudio, paths[codes[i] - 1], format);
      fileBytes += data->size();
      if (fileBytes > kMaxFileBytes) return std::make_error_code(std::errc::file_too_large);
      if (!Write(file, data->data(), data->size())) return WriteError();
    }
    if (progress) progress(i + 1, codeCount);
  }

  PutLe(&header[4], static_cast<std::uint32_t>(fileBytes - 8), 4);
  PutLe(&header[40], static_cast<std::uint32_t>(fileBytes - kHeaderBytes), 4);
  if (std::fseek(file, 0, SEEK_SET) != 0 || !Write(file, header.data(), header.size())) {
    return WriteError();
  }
  return out.Commit();
}

}  // namespace tellora
