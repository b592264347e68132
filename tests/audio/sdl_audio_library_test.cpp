// The SDL2 + libsndfile audio library with real files and SDL's dummy output driver.
#include "sdl_audio_library.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "wav_fixtures.h"

namespace tellora {
namespace {

using testing::Pcm;
using testing::TBytes;
using testing::TTempFolder;
using testing::WriteFile;
using testing::WriteWav;

// Tests the two sides of the library: decoding files to bytes, and playing loaded samples through
// an output. The decoding tests write a WAV with known data, open it as a stream, drain it with
// ReadStream and compare; they use DecodeOnly mode and need no Init. The output tests name SDL's
// dummy driver before Init, so they need no sound hardware. A zero handle means failure
// throughout. ReadStream keeps just the bytes GetData reports and also stops at zero or less, so a
// stream that stays active without data cannot hang it.
TBytes ReadStream(TAudioLibrary& audio, std::uint32_t stream, std::uint32_t chunkBytes) {
  TBytes all;
  while (audio.IsActive(stream)) {
    TBytes chunk(chunkBytes);
    const std::int32_t got = audio.GetData(stream, chunk.data(), chunkBytes);
    if (got <= 0) break;
    all.insert(all.end(), chunk.begin(), chunk.begin() + got);
  }
  return all;
}

// Each format runs as its own test, with a new folder and a new library.
class DecodeTest : public ::testing::TestWithParam<TStreamFormat> {
 protected:
  TTempFolder folder;
  TSdlAudioLibrary audio{TSdlAudioLibrary::TMode::DecodeOnly};
};

TEST_P(DecodeTest, DeliversTheFilesOwnFormatAndDataUnchanged) {
  const TStreamFormat format = GetParam();
  // 3001 frames do not divide evenly into the reads below. In 16-bit mono they are 6002 bytes; a
  // 1001-byte request can hold 1000 bytes of whole frames, so a short read is left for the end.
  const TBytes data = Pcm(format, 3001, 5);
  WriteWav(folder / "x.wav", format, data);

  // A null format asks for the file's own.
  const std::uint32_t stream = audio.StreamCreateFile((folder / "x.wav").c_str(), nullptr);
  ASSERT_NE(stream, 0u);
  TStreamFormat info;
  ASSERT_TRUE(audio.GetInfo(stream, info));
  EXPECT_EQ(info, format);
  // An odd chunk size: reads still end on whole frames, and nothing is lost between them.
  EXPECT_EQ(ReadStream(audio, stream, 1001), data);
  // Reaching the end makes the stream inactive but does not free it: GetData then gives 0, not an
  // error, and only StreamFree makes the handle unknown to GetInfo.
  EXPECT_FALSE(audio.IsActive(stream));
  char byte;
  EXPECT_EQ(audio.GetData(stream, &byte, 1), 0);
  audio.StreamFree(stream);
  EXPECT_FALSE(audio.GetInfo(stream, info));
}

// The formats cover frames of 1, 2 and 4 bytes, so whole-frame rounding is tried with an odd
// request both where it matters and where it does not.
INSTANTIATE_TEST_SUITE_P(Formats, DecodeTest,
                         ::testing::Values(TStreamFormat{22050, 1, 16}, TStreamFormat{8000, 2, 16},
                                           TStreamFormat{11025, 1, 8},
                                           TStreamFormat{44100, 2, 8}));

TEST(DecodeConversion, ConvertsRateChannelsAndWidthToTheFormatAsked) {
  TTempFolder folder;
  TSdlAudioLibrary audio(TSdlAudioLibrary::TMode::DecodeOnly);
  struct Case {
    TStreamFormat source, wanted;
  };
  // The cases change rate, channels and width alone and together. 16000 to 44100 is a ratio of
  // 2.75625, so output frames mostly fall between input frames.
  const Case cases[] = {
      {{44100, 2, 16}, {22050, 1, 16}}, {{44100, 2, 16}, {44100, 2, 8}},
      {{44100, 2, 16}, {11025, 2, 16}}, {{22050, 1, 16}, {44100, 1, 16}},
      {{22050, 1, 8}, {44100, 2, 16}},  {{16000, 1, 16}, {44100, 1, 16}},
  };
  for (const Case& c : cases) {
    // Whole-number division: 22050 / 4 gives 5512, and doubling the rate makes about 11024 frames
    // where 11025 are expected. The tolerance of 2 below covers this.
    const std::size_t sourceFrames = c.source.rateHz / 4;  // 250 ms
    WriteWav(folder / "x.wav", c.source, Pcm(c.source, sourceFrames, 9));
    const std::uint32_t stream = audio.StreamCreateFile((folder / "x.wav").c_str(), &c.wanted);
    ASSERT_NE(stream, 0u);
    TStreamFormat info;
    ASSERT_TRUE(audio.GetInfo(stream, info));
    EXPECT_EQ(info, c.wanted);
    // For two channels of 16 bits this is 2 * 16 / 8 = 4 bytes.
    const std::size_t frameBytes = c.wanted.channels * c.wanted.bitsPerSample / 8;
    const TBytes data = ReadStream(audio, stream, 20000);
    EXPECT_EQ(data.size() % frameBytes, 0u);
    // 250 ms in, 250 ms out: resampling may round at the edges, and nothing more.
    EXPECT_NEAR(static_cast<double>(data.size() / frameBytes), c.wanted.rateHz / 4.0, 2.0)
        << c.source.rateHz << " Hz to " << c.wanted.rateHz << " Hz, " << c.wanted.channels
        << " channels, " << c.wanted.bitsPerSample << " bits";
    // Freed before the next round writes x.wav again.
    audio.StreamFree(stream);
  }
}

// Naming the file's own format must act like passing null: no rounding or resampling may touch the
// bytes.
TEST(DecodeConversion, SameFormatAskedGivesTheBytesUnchanged) {
  TTempFolder folder;
  TSdlAudioLibrary audio(TSdlAudioLibrary::TMode::DecodeOnly);
  const TStreamFormat format{22050, 1, 16};
  const TBytes data = Pcm(format, 500, 2);
  WriteWav(folder / "x.wav", format, data);
  const std::uint32_t stream = audio.StreamCreateFile((folder / "x.wav").c_str(), &format);
  EXPECT_EQ(ReadStream(audio, stream, 20000), data);
}

// Files that are not sound: nothing opens, nothing crashes.
TEST(BadFiles, AreRefusedAsStreamsAndAsSamples) {
  TTempFolder folder;
  const TStreamFormat format{22050, 1, 16};
  const TBytes data = Pcm(format, 1000, 1);
  WriteWav(folder / "whole.wav", format, data);
  const TBytes whole = testing::ReadFile(folder / "whole.wav");
  WriteFile(folder / "empty.wav", "");
  WriteFile(folder / "text.wav", "This is a text file, not a sound.\n");
  // A plain PCM header takes 44 bytes, so a cut at 30 ends before any sound data.
  WriteFile(folder / "header-cut.wav", std::string(whole.begin(), whole.begin() + 30));
  // The length is given because the text holds zero bytes; without it the string would end after
  // five characters.
  WriteFile(folder / "riff-only.wav", std::string("RIFF\x24\x00\x00\x00WAVE", 12));

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TSdlAudioLibrary audio;
  // An output is needed here: SampleLoad also gives 0 without one, and the checks below would then
  // prove nothing about the files.
  ASSERT_TRUE(audio.Init(44100)) << audio.InitError();
  // none.wav is never written, so it covers a missing file.
  for (const char* name : {"empty.wav", "text.wav", "header-cut.wav", "riff-only.wav", "none.wav"}) {
    const std::string path = folder / name;
    EXPECT_EQ(audio.StreamCreateFile(path.c_str(), nullptr), 0u) << name;
    EXPECT_EQ(audio.StreamCreateFile(path.c_str(), &format), 0u) << name;
    EXPECT_EQ(audio.SampleLoad(path.c_str()), 0u) << name;
  }
}

// A file cut short inside its data keeps the frames that are there.
TEST(BadFiles, DataCutShortGivesTheFramesThatAreThere) {
  TTempFolder folder;
  TSdlAudioLibrary audio(TSdlAudioLibrary::TMode::DecodeOnly);
  const TStreamFormat format{22050, 1, 16};
  const TBytes data = Pcm(format, 1000, 1);
  // The header promises 50000 bytes, but just 1000 frames of 2 bytes, 2000 in all, follow. The
  // reader has to trust the file's real end.
  WriteWav(folder / "cut.wav", format, data, /*declaredDataBytes=*/50000);
  const std::uint32_t stream = audio.StreamCreateFile((folder / "cut.wav").c_str(), nullptr);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(ReadStream(audio, stream, 20000), data);
}

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment is shared by the whole process, so the last argument, 1, replaces a driver
    // name left by an earlier test.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WriteWav(folder / "a.wav", format, Pcm(format, 2205, 1));  // 50 ms
  }
  const TStreamFormat format{22050, 1, 16};
  TTempFolder folder;
  // Declared after folder and so destroyed before it: the library is gone before the folder object
  // is.
  TSdlAudioLibrary audio;
};

TEST_F(OutputTest, PlaysSamplesOneAfterAnotherAndWaitsForTheEnd) {
  ASSERT_TRUE(audio.Init(44100)) << audio.InitError();
  EXPECT_TRUE(audio.HasOutput());
  const std::uint32_t sample = audio.SampleLoad((folder / "a.wav").c_str());
  ASSERT_NE(sample, 0u);
  // Playing one sample twice gives two handles, so each play can be waited for by itself.
  const std::uint32_t first = audio.SamplePlay(sample);
  const std::uint32_t second = audio.SamplePlay(sample);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  // The second play counts as active even while it waits behind the first.
  EXPECT_TRUE(audio.IsActive(second));
  audio.WaitEnd(second);
  // Only the second was waited for; the first must be over too, because they play in order.
  EXPECT_FALSE(audio.IsActive(first));
  EXPECT_FALSE(audio.IsActive(second));
}

TEST_F(OutputTest, UnknownHandlesAndFreedOnesDoNothing) {
  ASSERT_TRUE(audio.Init(44100)) << audio.InitError();
  EXPECT_EQ(audio.SamplePlay(12345), 0u);
  EXPECT_FALSE(audio.IsActive(0));
  EXPECT_FALSE(audio.IsActive(12345));
  audio.WaitEnd(12345);  // returns at once

  const std::uint32_t sample = audio.SampleLoad((folder / "a.wav").c_str());
  const std::uint32_t stream = audio.StreamCreateFile((folder / "a.wav").c_str(), nullptr);
  const std::uint32_t channel = audio.SamplePlay(sample);
  // Free ends everything at once: the output, the playing channel, the open stream and the loaded
  // sample all stop being usable.
  audio.Free();
  EXPECT_FALSE(audio.HasOutput());
  EXPECT_FALSE(audio.IsActive(channel));
  EXPECT_FALSE(audio.IsActive(stream));
  EXPECT_EQ(audio.SamplePlay(sample), 0u);
  // The library can be set up again after it was freed.
  ASSERT_TRUE(audio.Init(44100)) << audio.InitError();
  // Samples do not survive Free, so the file is loaded again after the new Init.
  EXPECT_NE(audio.SampleLoad((folder / "a.wav").c_str()), 0u);
}

TEST_F(OutputTest, NoOutputWhenTheDriverIsMissingOrNoneIsWanted) {
  // SDL finds no driver of this name, so Init fails, leaves a message in InitError, and samples
  // cannot be loaded.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(audio.Init(44100));
  EXPECT_FALSE(audio.HasOutput());
  EXPECT_FALSE(audio.InitError().empty());
  EXPECT_EQ(audio.SampleLoad((folder / "a.wav").c_str()), 0u);

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TSdlAudioLibrary decodeOnly(TSdlAudioLibrary::TMode::DecodeOnly);
  // The driver is valid again, so this refusal comes from the DecodeOnly mode alone.
  EXPECT_FALSE(decodeOnly.Init(44100));
  EXPECT_EQ(decodeOnly.SampleLoad((folder / "a.wav").c_str()), 0u);
  // Streams need no output, so decoding still works where samples are refused.
  EXPECT_NE(decodeOnly.StreamCreateFile((folder / "a.wav").c_str(), nullptr), 0u);
}

}  // namespace
}  // namespace tellora
