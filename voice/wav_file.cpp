/*
 * Saves and loads samples as WAV files. WriteWav assembles the whole file in a string before
 * writing it; ReadWav loads the whole file and walks its chunks until it reaches the samples. Both
 * pass numbers through the little-endian helpers, so the byte order of the machine does not
 * matter.
 */
#include "wav_file.h"

#include <cstring>
#include <fstream>

namespace tellora::voice {

namespace {

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Bytes 34 12 give 0x1234. The cast to unsigned char stops bytes from 0x80 up being sign-extended.
// The caller must make sure the bytes exist.
std::uint32_t GetLe(const std::string& in, size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[at + i]);
  return value;
}

}  // namespace

void WriteWav(const std::string& path, const TWavData& wav) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(wav.samples.size() * 2);
  std::string out = "RIFF";
  // The 36 counts the header bytes after this field: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data chunk's header. 100 samples give 200 data bytes and 236 here.
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);                    // fmt chunk size
  PutLe(out, 1, 2);                     // PCM
  PutLe(out, 1, 2);                     // mono
  PutLe(out, wav.sampleRateHz, 4);
  PutLe(out, wav.sampleRateHz * 2, 4);  // bytes per second
  PutLe(out, 2, 2);                     // bytes per frame
  PutLe(out, 16, 2);                    // bits per sample
  out += "data";
  PutLe(out, dataBytes, 4);
  for (std::int16_t s : wav.samples) PutLe(out, static_cast<std::uint16_t>(s), 2);

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // A failed open also ends up here, because the stream stays in its failed state through write
  // and flush.
  if (!file.flush()) throw EWavError("cannot write " + path);
}

TWavData ReadWav(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw EWavError("cannot open " + path);
  const std::string in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (in.size() < 12 || in.compare(0, 4, "RIFF") != 0 || in.compare(8, 4, "WAVE") != 0)
    throw EWavError(path + " is not a WAV file");

  TWavData wav;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= in.size();) {
    const std::string id = in.substr(at, 4);
    const size_t size = GetLe(in, at + 4, 4);
    const size_t body = at + 8;
    if (body + size > in.size()) throw EWavError(path + " is cut short");
    if (id == "fmt " && size >= 16) {
      if (GetLe(in, body, 2) != 1 || GetLe(in, body + 2, 2) != 1 || GetLe(in, body + 14, 2) != 16)
        throw EWavError(path + " is not 16-bit mono PCM");
      wav.sampleRateHz = static_cast<int>(GetLe(in, body + 4, 4));
      // Sample data is accepted only once the format is known; a data chunk that comes earlier is
      // passed over.
      haveFormat = true;
    } else if (id == "data" && haveFormat) {
      wav.samples.resize(size / 2);
      for (size_t i = 0; i < wav.samples.size(); ++i)
        wav.samples[i] = static_cast<std::int16_t>(GetLe(in, body + 2 * i, 2));
      return wav;
    }
    // Chunks are padded to an even length: one at 12 with 5 bytes of content is followed by the
    // next at 26.
    at = body + size + (size & 1);
  }
  throw EWavError(path + " has no sample data");
}

}  // namespace tellora::voice
