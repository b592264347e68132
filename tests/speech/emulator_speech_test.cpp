// Speak and TestPhonemes of the engine's front, with a voice of test samples and a recording
// output.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "recording_output.h"
#include "sp0256emulator.h"
#include "speech/allophones.h"
#include "tellora/render.hpp"
#include "wav_fixtures.h"

namespace tellora {
namespace {

using testing::TRecordingOutput;

// The voice files and the expected samples must both be made with this length, or the comparisons
// fail.
constexpr std::size_t kFrames = 40;

class EmulatorSpeechTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(temp / "voice");
    testing::WriteVoice(temp / "voice", {22050, 1, 16}, kFrames);
  }
  // Loads from the folder at each call, so a test that wants a sample missing must delete its file
  // before calling this.
  std::shared_ptr<const SampleVoice> Voice() const {
    return std::make_shared<const SampleVoice>(SampleVoice::Load(temp / "voice"));
  }
  // Joins the samples of the codes with nothing between them, so a comparison with it also shows
  // that the engine puts in no gap.
  static std::vector<std::int16_t> Samples(std::initializer_list<int> codes) {
    std::vector<std::int16_t> all;
    for (int code : codes) {
      const auto data = testing::Decoded({22050, 1, 16}, kFrames, code);
      all.insert(all.end(), data.begin(), data.end());
    }
    return all;
  }
  testing::TTempFolder temp;
  TRecordingOutput output;
};

// Code strings end at a zero byte, so each code is stored plus one: "\x01" is code 0 and "\x40" is
// code 63.
const unsigned char* Bytes(const char* codes) {
  return reinterpret_cast<const unsigned char*>(codes);
}

TEST_F(EmulatorSpeechTest, SpeakPlaysTheSamplesOfTheCodesInOrderAndReturnsWhenHeard) {
  // In the last case 0x41 would be code 64, one past the highest, and 0xFF lies further out; the
  // codes on either side still play.
  const struct {
    const char* codes;  // bytes code + 1
    std::vector<std::int16_t> played;
  } cases[] = {
      {"", {}},
      {"\x01", Samples({0})},
      {"\x19\x08\x40", Samples({24, 7, 63})},
      {"\x08\x08", Samples({7, 7})},          // the same code twice plays twice
      {"\x08\x41\xFF\x08", Samples({7, 7})},  // bytes that are no code are passed over
  };
  for (const auto& c : cases) {
    TRecordingOutput fresh;
    TSP0256Emulator engine(Voice(), &fresh);
    engine.Speak(Bytes(c.codes));
    EXPECT_EQ(fresh.Written(), c.played) << std::strlen(c.codes) << " codes";
    // With nothing to play, the output is not even asked to drain.
    EXPECT_EQ(fresh.Drains(), c.played.empty() ? 0 : 1);  // heard to the end before Speak returned
  }
}

TEST_F(EmulatorSpeechTest, SpeakOfItsOwnCodeStringPlaysTheTranslation) {
  TSP0256Emulator engine(Voice(), &output);
  engine.Translate("%");
  engine.Speak(engine.GetCodes());
  std::vector<std::int16_t> expected;
  // The expected samples come from the engine's own codes, less the one added for storage, so the
  // test does not depend on how "%" is translated.
  for (const unsigned char* p = engine.GetCodes(); *p != 0; ++p) {
    const auto data = Samples({*p - 1});
    expected.insert(expected.end(), data.begin(), data.end());
  }
  EXPECT_EQ(output.Written(), expected);
}

TEST_F(EmulatorSpeechTest, TestPhonemesPlaysAllSixtyFourAndKeepsTheCodeString) {
  // Has to come before Voice(), which reads the folder. The voice still loads without this file,
  // and code 0 adds no samples.
  std::filesystem::remove(temp / "voice/PA1.wav");
  TSP0256Emulator engine(Voice(), &output);
  engine.Translate("!");
  // A copy, not the pointer: the comparison at the end needs the text as it was before
  // TestPhonemes ran.
  const std::string before(reinterpret_cast<const char*>(engine.GetCodes()));
  engine.TestPhonemes();
  std::vector<std::int16_t> expected;
  for (int code = 1; code < kAllophoneCount; ++code) {  // PA1 is missing: silent
    const auto data = Samples({code});
    expected.insert(expected.end(), data.begin(), data.end());
  }
  EXPECT_EQ(output.Written(), expected);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(engine.GetCodes())), before);
}

// The smooth voice would run the allophones together in one utterance: each is said alone.
TEST_F(EmulatorSpeechTest, TestPhonemesOfTheSmoothVoiceSaysEachAllophoneAlone) {
  const auto smooth = std::make_shared<const SmoothVoice>();
  std::vector<std::int16_t> expected;
  for (int code = 0; code < kAllophoneCount; ++code) {
    const Code alone{static_cast<std::uint8_t>(code), true};
    // One render call for each code gives the allophones without any influence from their
    // neighbours, which a single call over all 64 would not.
    const auto data = RenderToBuffer(*smooth, std::span(&alone, 1));
    expected.insert(expected.end(), data.begin(), data.end());
  }
  TSP0256Emulator engine(smooth, &output);
  engine.TestPhonemes();
  EXPECT_EQ(output.Written(), expected);
}

// Started in the background, a sound plays on after the call returns, until it is stopped.
TEST_F(EmulatorSpeechTest, StartedSoundPlaysOnUntilStopped) {
  // clang-format off
  const std::pair<const char*, void (*)(TSP0256Emulator&)> starts[] = {
      {"StartSpeaking", [](TSP0256Emulator& engine) { engine.StartSpeaking(Bytes("\x19\x08\x40")); }},
      {"StartTestPhonemes", [](TSP0256Emulator& engine) { engine.StartTestPhonemes(); }},
  };
  // clang-format on
  for (const auto& [name, start] : starts) {
    // Declared before the engine, so it is destroyed after it and outlives any sound still
    // playing.
    TRecordingOutput device;
    // The hook holds the first write until the stop comes, so Playing() is true below however fast
    // the machine is.
    device.beforeWrite = [&device] { device.WaitForStop(); };  // a sound that never ends by itself
    TSP0256Emulator engine(Voice(), &device);
    start(engine);
    EXPECT_TRUE(engine.Playing()) << name;
    engine.Stop();
    // Stop only asks for the end; Playing() is checked once Wait has returned.
    engine.Wait();
    EXPECT_FALSE(engine.Playing()) << name;
    EXPECT_TRUE(device.Written().empty()) << name;
    EXPECT_EQ(device.Drains(), 0) << name;
  }
}

TEST_F(EmulatorSpeechTest, WithoutOutputOrVoiceEverythingIsSilent) {
  TSP0256Emulator noOutput(Voice());
  // There is no output to look at here: the calls pass if they return without throwing.
  noOutput.Speak(Bytes("\x01\x19\x40"));
  noOutput.TestPhonemes();
  TSP0256Emulator noVoice(nullptr, &output);
  noVoice.Speak(Bytes("\x01\x19\x40"));
  EXPECT_TRUE(output.Written().empty());
  TSP0256Emulator neither;
  neither.Speak(Bytes("\x01\x19\x40"));
  neither.TestPhonemes();
}

TEST_F(EmulatorSpeechTest, AFailingOutputIsThrownAndTheEngineGoesOn) {
  TSP0256Emulator engine(Voice(), &output);
  output.beforeWrite = [] { throw AudioOutputError("The sound device went away."); };
  EXPECT_THROW(engine.Speak(Bytes("\x08")), AudioOutputError);
  engine.StartSpeaking(Bytes("\x08"));
  // A failure in the background cannot be thrown by StartSpeaking, which has already returned;
  // Wait passes it on to the caller.
  EXPECT_THROW(engine.Wait(), AudioOutputError);
  EXPECT_FALSE(engine.Playing());
  output.beforeWrite = nullptr;
  engine.Speak(Bytes("\x08"));
  // Only the last call left samples: the hook threw before the two earlier ones could write.
  EXPECT_EQ(output.Written(), Samples({7}));
}

}  // namespace
}  // namespace tellora
