/*
 * Makes WAV files out of repeatable numbers, so that a test can work out what the reader should
 * return instead of keeping sound files. Values is the common source: Pcm encodes its numbers as
 * the bytes of a format, and Decoded gives the samples expected back for the same arguments.
 * WriteWav puts a header before such bytes without checking that the fields make sense, which lets
 * tests write files that must be refused. WriteVoice uses both to fill a sample folder, and
 * TTempFolder provides the place for the files.
 */
#include "wav_fixtures.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tellora/allophones.hpp"

namespace tellora::testing {

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tellora-test-XXXXXX").string();
  // mkdtemp creates the folder and replaces the XXXXXX in place, so it needs a writable buffer,
  // and pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = pattern;
}

// Errors of the permission changes and of the removal go into ec and are ignored, so something
// that cannot be removed does not fail a test.
TTempFolder::~TTempFolder() {
  std::error_code ec;
  // Folders that a test made read-only must be writable again to be removed.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FPath, ec)) {
    if (std::filesystem::is_directory(
            entry.symlink_status(ec))) {  // a link, even a loop, is no folder
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  // The iterator visits what is inside the folder but not the folder itself, so its own
  // permissions are restored here.
  std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(FPath, ec);
}

// The values run from 0x0101 to 0x7F00, so they are positive and fit 16 bits. With seed 5 the
// first is 257 + 39595 % 32256 = 7596 (0x1DAC), and the next is 8 * 13 = 104 higher.
std::vector<std::int16_t> Values(std::size_t frames, std::uint32_t channels, int seed) {
  std::vector<std::int16_t> values(frames * channels);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A saw tooth whose step and offset depend on the seed; never 0, and the high byte never 0.
    values[i] = static_cast<std::int16_t>(0x0101 + (seed * 7919 + i * (seed + 3) * 13) % 0x7E00);
  }
  return values;
}

TBytes Pcm(const TWavFormat& format, std::size_t frames, int seed) {
  TBytes data;
  for (const std::int16_t value : Values(frames, format.channels, seed)) {
    const auto bits = static_cast<std::uint16_t>(value);
    if (format.tag == 3) {
      const float asFloat = static_cast<float>(value) / 32767.0f;
      const double asDouble = static_cast<double>(value) / 32767.0;
      // Any width but 32 takes the double, so floating-point data need a width of 32 or 64 bits.
      const auto* bytes = format.bitsPerSample == 32
                              ? reinterpret_cast<const std::uint8_t*>(&asFloat)
                              : reinterpret_cast<const std::uint8_t*>(&asDouble);
      data.insert(data.end(), bytes, bytes + format.bitsPerSample / 8);
      continue;
    }
    if (format.bitsPerSample == 8) {
      // 8-bit WAV samples are unsigned with silence at 128, so the top bit of the high byte is
      // flipped: 0x1DAC gives 0x1D and is stored as 0x9D.
      data.push_back(static_cast<std::uint8_t>((bits >> 8) ^ 0x80));  // unsigned
      continue;
    }
    // Wider formats get filler in their low bytes, which the reader has to drop. It is not zero,
    // so reading the wrong bytes shows. In 24 bits 0x1DAC is stored as 5A AC 1D.
    for (std::uint32_t pad = 16; pad < format.bitsPerSample; pad += 8) data.push_back(0x5A);
    data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    data.push_back(static_cast<std::uint8_t>(bits >> 8));
  }
  return data;
}

std::vector<std::int16_t> Decoded(const TWavFormat& format, std::size_t frames, int seed) {
  std::vector<std::int16_t> values = Values(frames, format.channels, seed);
  // 8 bits lose the low byte, so 0x1DAC comes back as 0x1D00. The other encodings made by Pcm keep
  // the whole value.
  if (format.tag == 1 && format.bitsPerSample == 8) {
    for (std::int16_t& value : values) value = static_cast<std::int16_t>(value & 0xFF00);
  }
  return values;
}

TBytes Bytes(const std::vector<std::int16_t>& values) {
  TBytes bytes;
  for (const std::int16_t value : values) {
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8));
  }
  return bytes;
}

static void PutLe(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
}

void WriteWav(const std::string& path, const TWavFormat& format, const TBytes& data,
              long long declaredDataBytes) {
  const auto dataBytes =
      static_cast<std::uint32_t>(declaredDataBytes < 0 ? data.size() : declaredDataBytes);
  // The division drops fractions: 12-bit mono gives 1 and 4-bit mono gives 0.
  const std::uint32_t blockAlign = format.channels * format.bitsPerSample / 8;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data chunk's header make 36. It follows the declared data size, not the true one.
  PutLe(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);
  PutLe(out, format.tag, 2);
  PutLe(out, format.channels, 2);
  PutLe(out, format.rateHz, 4);
  PutLe(out, format.rateHz * blockAlign, 4);
  PutLe(out, blockAlign, 2);
  PutLe(out, format.bitsPerSample, 2);
  out.write("data", 4);
  PutLe(out, dataBytes, 4);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty result, not an exception.
TBytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder must exist already. The code serves as the seed, so each sample has values of its
// own.
void WriteVoice(const std::string& folder, const TWavFormat& format, std::size_t frames) {
  for (int code = 0; code < kAllophoneCount; ++code) {
    WriteWav(folder + "/" + Allophone(code).name + ".wav", format, Pcm(format, frames, code));
  }
}

}  // namespace tellora::testing
