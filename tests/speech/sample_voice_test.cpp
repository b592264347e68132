// The sample voice on sample files that the tests write: loading, its report, its format, and
// rendering in chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "speech/allophones.h"
#include "tellora/render.hpp"
#include "tellora/voice.hpp"
#include "wav_fixtures.h"

namespace tellora {
namespace {

using testing::TTempFolder;
using testing::TWavFormat;
using testing::WriteFile;
using testing::WriteWav;

constexpr TWavFormat kVoiceFormat{22050, 1, 16};
constexpr std::size_t kFrames = 300;
// Codes that the tests pick out by name; each is also the index of its name in kAllophoneNames.
constexpr int kEH = 7, kIY = 19, kAO = 23, kAA = 24, kBB2 = 63;

std::string Name(int code) { return std::string(kAllophoneNames[code]) + ".wav"; }

// Puts the parts end to end with no gap, which is how a voice must play the samples of successive
// codes.
std::vector<std::int16_t> Join(std::initializer_list<std::vector<std::int16_t>> parts) {
  std::vector<std::int16_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The cast leaves 0 to 255 unchanged, so a test can also build codes such as 64 or 255 that are no
// allophone.
std::vector<Code> Codes(std::initializer_list<int> allophones) {
  std::vector<Code> codes;
  for (int a : allophones) codes.push_back({static_cast<std::uint8_t>(a)});
  return codes;
}

// Each test starts with a fresh folder holding a full set of samples of 300 frames at 22050 Hz,
// mono. A test that needs a damaged or different file changes it before it calls Load.
class SampleVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder);
    testing::WriteVoice(folder, kVoiceFormat, kFrames);
  }
  // The 16-bit values expected from the unchanged file of a code, worked out from the format,
  // length and code instead of being read back through the voice.
  static std::vector<std::int16_t> Data(int code) {
    return testing::Decoded(kVoiceFormat, kFrames, code);
  }
  // Overwrites the file of one code with a sound in another format or length; Data no longer
  // describes that sample afterwards.
  void Replace(int code, const TWavFormat& format, std::size_t frames) const {
    WriteWav(folder + "/" + Name(code), format, testing::Pcm(format, frames, code));
  }
  // Must stay declared before folder, whose initializer uses it.
  TTempFolder temp;
  const std::string folder = temp / "phonemes";
};

TEST_F(SampleVoiceTest, LoadsEverySampleInTheFormatOfAA) {
  const SampleVoice voice = SampleVoice::Load(folder);
  EXPECT_TRUE(voice.Failures().empty());
  EXPECT_EQ(voice.Format(), (PcmFormat{22050, 1}));
  for (int code = 0; code < kAllophoneCount; ++code) {
    EXPECT_TRUE(std::ranges::equal(voice.Sample(code), Data(code))) << code;
  }
  // One past the last code gives an empty sample, whereas Start throws for the same code.
  EXPECT_TRUE(voice.Sample(64).empty());
}

TEST_F(SampleVoiceTest, RendersTheSamplesOfTheCodesEndToEndInChunksOfAnySize) {
  const SampleVoice voice = SampleVoice::Load(folder);
  const struct {
    std::vector<Code> codes;
    std::vector<std::int16_t> pcm;
  } cases[] = {
      {{}, {}},
      {Codes({kEH}), Data(kEH)},
      {Codes({kEH, kEH}), Join({Data(kEH), Data(kEH)})},  // the same code twice plays twice
      {Codes({0, kBB2, kAA, kIY}), Join({Data(0), Data(kBB2), Data(kAA), Data(kIY)})},
  };
  for (const auto& c : cases) {
    // The sizes cover one frame at a time, a chunk that ends just before a sample does and so
    // later spans two samples, a chunk of exactly one sample, and one larger than the longest case
    // of 4 * 300 = 1200 frames.
    for (const std::size_t chunk : {1u, 299u, 300u, 4096u}) {
      EXPECT_EQ(RenderToBuffer(voice, c.codes).size(), c.pcm.size());
      std::vector<std::int16_t> got;
      RenderTo(
          voice, c.codes,
          [&](std::span<const std::int16_t> s) {
            // The voice is mono, so a chunk has the same length in frames and in values.
            EXPECT_LE(s.size(), chunk);
            got.insert(got.end(), s.begin(), s.end());
            return true;
          },
          chunk);
      EXPECT_EQ(got, c.pcm) << c.codes.size() << " codes in chunks of " << chunk;
    }
  }
}

// A code is one byte: a caller's 64 or 255 must not index past the 64 allophones of either voice.
TEST_F(SampleVoiceTest, EveryVoiceRefusesACodeThatIsNoAllophone) {
  const SampleVoice samples = SampleVoice::Load(folder);
  const SmoothVoice smooth;
  for (const Voice* voice :
       {static_cast<const Voice*>(&samples), static_cast<const Voice*>(&smooth)}) {
    for (const int bad : {64, 255}) {
      try {
        // Start itself must throw, before anything is rendered. The valid codes around the bad one
        // show that the whole string is checked and that the index in the message counts from 0.
        voice->Start(Codes({kEH, 0, bad, kEH}));
        ADD_FAILURE() << bad << " was taken";
      } catch (const std::out_of_range& error) {
        EXPECT_EQ(std::string(error.what()),
                  "allophone code " + std::to_string(bad) + " at index 2 is not 0 to 63");
      }
    }
    EXPECT_NO_THROW(voice->Start(Codes({kEH, 63, 0})));
  }
}

// What the 4 GiB check of a WAV file relies on: each voice knows its length before it renders.
TEST_F(SampleVoiceTest, EveryVoiceCountsTheFramesItWillRender) {
  // At half the rate the 1000 frames become about 500, so a count taken from the file's own length
  // or from the usual 300 would be wrong.
  Replace(kAO, {44100, 2, 16}, 1000);  // converted to the voice's format, whose length it takes
  const auto samples = std::make_shared<const SampleVoice>(SampleVoice::Load(folder));
  const auto smooth = std::make_shared<const SmoothVoice>();
  const SmoothVoice slow({80.0, 200.0});
  const ScaledVoice louder(smooth, 1.5);
  const std::vector<Code> text = Codes({27, 7, 45, 15, 53, 3, 2, kAO, kAA, kIY, 4});
  for (const Voice* voice :
       {static_cast<const Voice*>(samples.get()), static_cast<const Voice*>(smooth.get()),
        static_cast<const Voice*>(&slow), static_cast<const Voice*>(&louder)}) {
    for (const std::vector<Code>& codes : {std::vector<Code>{}, Codes({kAO}), text}) {
      // The buffer holds values and FrameCount counts frames; the two can be compared because
      // these voices have one channel.
      EXPECT_EQ(voice->FrameCount(codes), RenderToBuffer(*voice, codes).size()) << codes.size();
    }
  }
  // The same codes last longer with these settings, so the count has to follow the voice's
  // settings and not the codes alone.
  EXPECT_GT(slow.FrameCount(text), smooth->FrameCount(text));
  // The scaled voice is the same sound, louder, and clipped where it does not fit.
  const std::vector<std::int16_t> plain = RenderToBuffer(*samples, text);
  const std::vector<std::int16_t> loud = RenderToBuffer(ScaledVoice(samples, 1.5), text);
  ASSERT_EQ(loud.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // Clipping comes before rounding, and halves round away from zero: 3 becomes 4.5 and then 5,
    // while 30000 becomes 45000 and is held at 32767.
    ASSERT_EQ(loud[i], std::lround(std::clamp(plain[i] * 1.5, -32768.0, 32767.0))) << i;
  }
}

TEST_F(SampleVoiceTest, ARenderingCountsItsCodesAndOutlivesItsVoice) {
  std::unique_ptr<Rendering> rendering;
  {
    const SampleVoice voice = SampleVoice::Load(folder);
    const std::vector<Code> codes = Codes({kEH, kAA});
    // The voice and the codes are both destroyed at the end of this block, before the first
    // Render, so the rendering must keep hold of whatever it still needs from them.
    rendering = voice.Start(codes);
  }
  // Room for exactly one sample, so each call to Render finishes one code.
  std::vector<std::int16_t> chunk(kFrames);
  EXPECT_EQ(rendering->CodeCount(), 2u);
  EXPECT_EQ(rendering->CodesDone(), 0u);
  EXPECT_EQ(rendering->Render(chunk), kFrames);
  EXPECT_EQ(rendering->CodesDone(), 1u);
  EXPECT_EQ(rendering->Render(chunk), kFrames);
  // The end is told by a return of 0, and the count of codes done stays at 2.
  EXPECT_EQ(rendering->Render(chunk), 0u);
  EXPECT_EQ(rendering->CodesDone(), 2u);
}

TEST_F(SampleVoiceTest, SaysWhichSamplesFailedAndWhyAndKeepsTheRest) {
  // Three ways to fail: a missing file, one that is no WAV file, and one whose header gives a rate
  // that is refused.
  std::filesystem::remove(folder + "/" + Name(kBB2));
  WriteFile(folder + "/" + Name(kEH), "not a sound");
  WriteWav(folder + "/" + Name(kIY), {2000, 1, 16}, {});
  const SampleVoice voice = SampleVoice::Load(folder);
  // Failures come in code order, 7, 19, 63, whatever the order in which the files were spoiled
  // here.
  ASSERT_EQ(voice.Failures().size(), 3u);
  EXPECT_EQ(voice.Failures()[0].code, kEH);
  EXPECT_EQ(voice.Failures()[0].path, folder + "/EH.wav");
  EXPECT_EQ(voice.Failures()[0].reason, "it is not a WAV file");
  EXPECT_EQ(voice.Failures()[1].code, kIY);
  EXPECT_EQ(voice.Failures()[1].reason,
            "its sample rate of 2000 Hz is outside 4,000 to 192,000 Hz");
  EXPECT_EQ(voice.Failures()[2].code, kBB2);
  EXPECT_EQ(voice.Failures()[2].reason, "cannot open it: No such file or directory");
  // Those are silent; the others play.
  EXPECT_EQ(RenderToBuffer(voice, Codes({kEH, kAA, kIY, kBB2, kAO})), Join({Data(kAA), Data(kAO)}));
}

// A crafted header must not make every other sample huge: 8 channels in AA's file give a
// voice of two, and a rate of 1 Hz is refused before anything is converted.
TEST_F(SampleVoiceTest, ACraftedHeaderKeepsTheVoiceSmall) {
  Replace(kAA, {192000, 8, 16}, 100);
  WriteWav(folder + "/" + Name(kEH), {1, 1, 16}, testing::Pcm({1, 1, 16}, 4, kEH));
  const SampleVoice voice = SampleVoice::Load(folder);
  // 192000 Hz is the highest rate accepted, so AA still sets the voice's rate, while its 8
  // channels are cut to two.
  EXPECT_EQ(voice.Format(), (PcmFormat{192000, 2}));
  ASSERT_EQ(voice.Failures().size(), 1u);
  EXPECT_EQ(voice.Failures()[0].reason, "its sample rate of 1 Hz is outside 4,000 to 192,000 Hz");
  EXPECT_FALSE(voice.HasSample(kEH));
  // Counts the values of both channels over all samples. The total should be near 324,118, with
  // one frame of rounding allowed for each of the 62 converted samples; AA needs no change of rate
  // and EH was refused.
  std::size_t values = 0;
  for (int code = 0; code < kAllophoneCount; ++code) values += voice.Sample(code).size();
  // AA's 100 frames in two channels; each other 300 frames at 22050 Hz, about 2612 at 192000 Hz.
  EXPECT_NEAR(double(values), 2 * 100 + 62 * 2 * 300 * 192000.0 / 22050, 62 * 2 * 1.0);
}

TEST_F(SampleVoiceTest, TellsWhichSamplesLoadedAndWhetherAnyDid) {
  std::filesystem::remove(folder + "/" + Name(kBB2));
  WriteWav(folder + "/" + Name(kEH), kVoiceFormat, {});  // loads: a sample of no length
  const SampleVoice voice = SampleVoice::Load(folder);
  EXPECT_TRUE(voice.Usable());
  EXPECT_FALSE(voice.HasSample(kBB2));
  // HasSample tells whether the file loaded, not whether there is anything to hear, so the empty
  // EH counts and the missing BB2 does not.
  EXPECT_TRUE(voice.HasSample(kEH));
  EXPECT_TRUE(voice.HasSample(kAA));
  // Numbers outside 0 to 63, negative ones included, are answered with false and do not throw.
  EXPECT_FALSE(voice.HasSample(64));
  EXPECT_FALSE(voice.HasSample(-1));
  EXPECT_FALSE(SampleVoice::Load(temp / "no-such-folder").Usable());
  EXPECT_FALSE(SampleVoice().Usable());
}

TEST_F(SampleVoiceTest, FindsSampleFilesWhateverTheCaseOfTheirNames) {
  std::filesystem::rename(folder + "/AA.wav", folder + "/aa.wav");
  // The extension differs in case as well as the name.
  std::filesystem::rename(folder + "/EH.wav", folder + "/Eh.WAV");
  const SampleVoice voice = SampleVoice::Load(folder);
  EXPECT_TRUE(voice.Failures().empty());
  EXPECT_EQ(RenderToBuffer(voice, Codes({kAA, kEH})), Join({Data(kAA), Data(kEH)}));
}

TEST_F(SampleVoiceTest, SamplesOfAnotherFormatAreConvertedToAAs) {
  const TWavFormat stereo44{44100, 2, 16};
  Replace(kEH, stereo44, 4410);  // 100 ms
  const SampleVoice voice = SampleVoice::Load(folder);
  EXPECT_EQ(voice.Format(), (PcmFormat{22050, 1}));
  // Half the rate halves the 4410 frames, and the two channels become one, so 2205 values are
  // left.
  EXPECT_EQ(voice.Sample(kEH).size(), 2205u);

  // AA in 8 bits at 11025 Hz, stereo: the voice is 16-bit at AA's rate with AA's channels.
  const TWavFormat narrow{11025, 2, 8};
  Replace(kAA, narrow, kFrames);
  const SampleVoice other = SampleVoice::Load(folder);
  EXPECT_EQ(other.Format(), (PcmFormat{11025, 2}));
  // AA sets the rate and channels, so its own sample is only widened to 16 bits and can be
  // compared exactly.
  EXPECT_TRUE(std::ranges::equal(other.Sample(kAA), testing::Decoded(narrow, kFrames, kAA)));
  // IY's 300 frames at 22050 Hz become about 150 at 11025 Hz, which is 300 values in two channels;
  // the tolerance of 2 is one frame.
  EXPECT_NEAR(double(other.Sample(kIY).size()), 2.0 * kFrames / 2,
              2.0);  // half the rate, two channels
}

TEST_F(SampleVoiceTest, WithoutAAsSampleTheFirstThatLoadsGivesTheFormat) {
  std::filesystem::remove(folder + "/AA.wav");
  // With codes 0 to 6 gone as well, EH at 7 is the first that loads. The later files are still at
  // 22050 Hz, so a voice at 8000 Hz can only have taken its format from EH.
  for (int code = 0; code < kEH; ++code) std::filesystem::remove(folder + "/" + Name(code));
  Replace(kEH, {8000, 1, 16}, 100);
  EXPECT_EQ(SampleVoice::Load(folder).Format(), (PcmFormat{8000, 1}));
  // Nothing loads: a silent voice at 22050 Hz, mono, which still renders (nothing).
  const SampleVoice none = SampleVoice::Load(temp / "no-such-folder");
  // A missing folder does not make Load throw; it is reported as one failure for each allophone.
  EXPECT_EQ(none.Failures().size(), 64u);
  EXPECT_EQ(none.Format(), (PcmFormat{22050, 1}));
  EXPECT_TRUE(RenderToBuffer(none, Codes({kEH, kAA})).empty());
  // A voice that was never loaded has the same format as one for which nothing loaded.
  EXPECT_EQ(SampleVoice().Format(), (PcmFormat{22050, 1}));
}

}  // namespace
}  // namespace tellora
