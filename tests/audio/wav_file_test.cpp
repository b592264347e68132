// The one WAV reader and writer, on real files in a temporary folder.
#include "speech/wav_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "wav_fixtures.h"

namespace tellora {
namespace {

using testing::TBytes;
using testing::TTempFolder;
using testing::TWavFormat;
using testing::WriteFile;
using testing::WriteWav;

// The leading :: is needed because testing alone means tellora::testing here. GoogleTest builds a
// new fixture for each format, so x.wav is written into a fresh folder every time.
class WavReaderTest : public ::testing::TestWithParam<TWavFormat> {
 protected:
  TTempFolder folder;
};

// Pcm encodes and Decoded predicts from the same format, frame count and seed, so the three
// arguments must agree in both calls. With 301 frames, 8-bit mono gives an odd number of data
// bytes.
TEST_P(WavReaderTest, ReadsEveryEncodingAs16BitSamples) {
  const TWavFormat format = GetParam();
  // The unqualified WriteWav is the fixture's, which takes encoded bytes and any header values.
  // The writer under test is always called as tellora::WriteWav in this file.
  WriteWav(folder / "x.wav", format, testing::Pcm(format, 301, 5));
  const tellora::TWavData wav = tellora::ReadWav(folder / "x.wav");
  EXPECT_EQ(wav.sampleRateHz, static_cast<int>(format.rateHz));
  EXPECT_EQ(wav.channels, static_cast<int>(format.channels));
  EXPECT_EQ(wav.Frames(), 301u);
  EXPECT_EQ(wav.samples, testing::Decoded(format, 301, 5));
}

// The fields are rate, channels, bits and tag, where tag 3 means floating point and is 1 when left
// out. The rates 4000 and 192000 are the ends of the accepted range; the refusal test below tries
// 3999 and 192001.
INSTANTIATE_TEST_SUITE_P(Encodings, WavReaderTest,
                         ::testing::Values(TWavFormat{22050, 1, 16}, TWavFormat{8000, 2, 16},
                                           TWavFormat{11025, 1, 8}, TWavFormat{44100, 2, 8},
                                           TWavFormat{48000, 1, 24}, TWavFormat{96000, 3, 32},
                                           TWavFormat{22050, 1, 32, 3},
                                           TWavFormat{192000, 2, 64, 3}, TWavFormat{4000, 6, 16}));

// The format chunk of WAVE_FORMAT_EXTENSIBLE, whose sub-format names the encoding.
TBytes Extensible(std::uint16_t subFormat, std::uint16_t bits, const TBytes& data) {
  // clang-format off
  TBytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 40, 0, 0, 0,
                 0xFE, 0xFF, 1, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(bits / 8), 0,
                 static_cast<std::uint8_t>(bits), 0, 22, 0, static_cast<std::uint8_t>(bits), 0, 4, 0, 0, 0,
                 static_cast<std::uint8_t>(subFormat), 0};
  // clang-format on
  file.resize(file.size() + 14, 0);  // the rest of the GUID
  // The data size is written into a single byte, so data must be shorter than 256 bytes. The RIFF
  // size at the front of the file stays 0, and the test below expects the file to be read all the
  // same.
  const TBytes header = {'d', 'a', 't', 'a', static_cast<std::uint8_t>(data.size()), 0, 0, 0};
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

TEST(WavReader, TakesTheExtensibleFormat) {
  // Sub-format 1 is PCM. The low byte comes first, so 0x34 0x12 is 0x1234, and 0xCC 0xED is
  // 0xEDCC, which is -0x1234 as a signed 16-bit value.
  const tellora::TWavData wav = tellora::ParseWav(Extensible(1, 16, {0x34, 0x12, 0xCC, 0xED}));
  EXPECT_EQ(wav.sampleRateHz, 22050);
  EXPECT_EQ(wav.samples, (std::vector<std::int16_t>{0x1234, -0x1234}));
}

// Full scale is 32767 in both directions, so -2.0 becomes -32767 and not -32768. 0.5 gives
// 16383.5, which is rounded to 16384.
TEST(WavReader, FloatsBeyondFullScaleAreClipped) {
  const float values[] = {1.5f, -2.0f, 0.5f};
  TBytes data(sizeof values);
  // The floats are copied in the machine's own byte order, which is the file's order only on a
  // little-endian machine.
  std::memcpy(data.data(), values, sizeof values);
  TTempFolder folder;
  WriteWav(folder / "x.wav", {22050, 1, 32, 3}, data);
  EXPECT_EQ(tellora::ReadWav(folder / "x.wav").samples,
            (std::vector<std::int16_t>{32767, -32767, 16384}));
}

TEST(WavReader, AFileWithHalfAFrameGivesTheWholeFrames) {
  TTempFolder folder;
  const TWavFormat stereo{22050, 2, 16};
  TBytes data = testing::Pcm(stereo, 100, 1);
  // A stereo frame takes 4 bytes, so 398 bytes hold 99 frames and 2 bytes over. WriteWav declares
  // the same 398 bytes, which makes this different from cut.wav below, where the header claims
  // more than is there.
  data.resize(data.size() - 2);  // half a frame
  WriteWav(folder / "odd.wav", stereo, data);
  EXPECT_EQ(tellora::ReadWav(folder / "odd.wav").Frames(), 99u);
}

// Each refusal names the file and says why, in words.
TEST(WavReader, RefusesWhatCannotBeASampleAndSaysWhy) {
  TTempFolder folder;
  // The bytes of a valid file, from which header-cut.wav and no-data.wav are cut. The RIFF header
  // takes 12 bytes and the format chunk 24, so 30 bytes end inside the format chunk and 36 end
  // just after it, before the data chunk.
  const TBytes whole = [&] {
    WriteWav(folder / "whole.wav", {22050, 1, 16}, testing::Pcm({22050, 1, 16}, 100, 1));
    return testing::ReadFile(folder / "whole.wav");
  }();
  // make receives the full path and creates whatever the case needs there. For missing.wav it does
  // nothing, so that the path does not exist.
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"missing.wav", [](const std::string&) {}, "cannot open it: No such file or directory"},
      {"empty.wav", [](const std::string& p) { WriteFile(p, ""); }, "it is not a WAV file"},
      {"text.wav",
       [](const std::string& p) { WriteFile(p, "This is a text file, not a sound.\n"); },
       "it is not a WAV file"},
      {"riff-only.wav",
       [](const std::string& p) { WriteFile(p, std::string("RIFF\x24\0\0\0WAVE", 12)); },
       "it has no format chunk"},
      {"header-cut.wav",
       [&](const std::string& p) { WriteFile(p, std::string(whole.begin(), whole.begin() + 30)); },
       "its format chunk is cut short"},
      {"no-data.wav",
       [&](const std::string& p) { WriteFile(p, std::string(whole.begin(), whole.begin() + 36)); },
       "it has no data chunk"},
      {"adpcm.wav",
       [](const std::string& p) {
         // No sound follows the header, here and in the other cases with {}, yet the reason
         // expected is the one about the format.
         WriteWav(p, {22050, 1, 4, 2}, {});
       },
       "its encoding (format 0x0002) is neither PCM nor floating point"},
      {"12-bit.wav",
       [](const std::string& p) {
         WriteWav(p, {22050, 1, 12}, {});
       },
       "12-bit PCM is not supported"},
      {"16-bit-float.wav",
       [](const std::string& p) {
         WriteWav(p, {22050, 1, 16, 3}, {});
       },
       "16-bit floating point is not supported"},
      {"no-channels.wav",
       [](const std::string& p) {
         // With no channels the block align is written as 0 too, so the refusal has to come before
         // any division by it.
         WriteWav(p, {22050, 0, 16}, {});
       },
       "it has no channels"},
      {"slow.wav",
       [](const std::string& p) {
         WriteWav(p, {3999, 1, 16}, {});
       },
       "its sample rate of 3999 Hz is outside 4,000 to 192,000 Hz"},
      {"fast.wav",
       [](const std::string& p) {
         WriteWav(p, {192001, 1, 16}, {});
       },
       "its sample rate of 192001 Hz is outside 4,000 to 192,000 Hz"},
      {"long.wav",
       [](const std::string& p) {
         // 40001 frames at 8000 Hz last 5.000125 s. The message rounds this to 5.0 s, but the
         // limit is applied to the exact length; 40000 frames are accepted at the end of this
         // test.
         WriteWav(p, {8000, 1, 16}, testing::Pcm({8000, 1, 16}, 40001, 1));
       },
       "it lasts 5.0 s; a sample may last at most 5 s"},
      // A file cut short in its sound is damaged, not a shorter sample.
      {"cut.wav",
       [](const std::string& p) {
         // 100 frames of two 16-bit channels are the 400 bytes that are there. The 50000 claimed
         // would last only about 0.57 s, so the limit of 5 s does not come into play.
         WriteWav(p, {22050, 2, 16}, testing::Pcm({22050, 2, 16}, 100, 1), 50000);
       },
       "it is cut short: 400 of the 50000 bytes of its sound are there"},
      {"folder.wav", [](const std::string& p) { std::filesystem::create_directory(p); },
       "it is a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    const std::string path = folder / c.name;
    c.make(path);
    try {
      tellora::ReadWav(path);
      // ADD_FAILURE notes the failure and goes on, so one file that is read by mistake does not
      // hide the results of the later cases.
      ADD_FAILURE() << c.name << " was read";
    } catch (const tellora::EWavError& error) {
      // Reason() is the bare explanation, while what() puts the path and a colon before it. Both
      // texts are compared in full, so a change of wording in the reader must be made here too.
      EXPECT_EQ(error.Reason(), c.reason) << c.name;
      EXPECT_EQ(error.what(), path + ": " + c.reason);
    }
  }
  // Five seconds exactly is still a sample.
  WriteWav(folder / "five.wav", {8000, 1, 16}, testing::Pcm({8000, 1, 16}, 40000, 1));
  EXPECT_EQ(tellora::ReadWav(folder / "five.wav").Frames(), 40000u);
}

TEST(WavWriter, WritesThePlainHeaderAndTheSamplesAndReadsBack) {
  TTempFolder folder;
  // The fields are the rate, the samples and the channels. Six samples in two channels are 3
  // frames, or 12 bytes after the 44 of the header. -32768 and 32767 check that the extremes
  // survive.
  const tellora::TWavData wav{11025, {1, -2, 300, -32768, 32767, 0}, 2};
  tellora::WriteWav(folder / "out.wav", wav);
  const TBytes file = testing::ReadFile(folder / "out.wav");
  ASSERT_EQ(file.size(), 44u + 12u);
  const auto header = tellora::WavHeader(11025, 2, 12);
  // The file is compared with what WavHeader returns, not with bytes spelled out here. That the
  // rate and channels are right is shown by reading the file back below.
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
  EXPECT_EQ(TBytes(file.begin() + 44, file.end()), testing::Bytes(wav.samples));
  const tellora::TWavData back = tellora::ReadWav(folder / "out.wav");
  EXPECT_EQ(back.samples, wav.samples);
  EXPECT_EQ(back.sampleRateHz, 11025);
  EXPECT_EQ(back.channels, 2);
}

// The writer must not create the parent folder by itself: it throws, and the folder is still
// absent afterwards.
TEST(WavWriter, AFolderThatIsMissingIsAnErrorAndLeavesNothing) {
  TTempFolder folder;
  EXPECT_THROW(tellora::WriteWav(folder / "missing/out.wav", {22050, {1, 2}, 1}),
               tellora::EWavError);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace
}  // namespace tellora
