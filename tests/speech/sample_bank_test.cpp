// The sample bank and playback against a recording audio library.
#include <gtest/gtest.h>

#include <cstring>

#include "recording_audio.h"
#include "sp0256emulator.h"
#include "speech/allophones.h"

namespace tellora {
namespace {

using testing::TRecordingAudio;

// Samples load in code order, so the sample of code c has the handle c + 1 when all load.
constexpr std::uint32_t SampleOf(int code) { return static_cast<std::uint32_t>(code + 1); }

std::vector<std::string> CallsAfterLoading(const TRecordingAudio& audio) {
  return {audio.calls.begin() + 1 + kAllophoneCount, audio.calls.end()};
}

TEST(SampleBank, SetsUpTheOutputThenLoadsThe64SamplesInCodeOrder) {
  TRecordingAudio audio;
  {
    TSP0256Emulator engine(&audio, "voice");
    EXPECT_EQ(engine.GetCodes()[0], 0);
    ASSERT_EQ(audio.calls.size(), 1u + kAllophoneCount);
    EXPECT_EQ(audio.calls[0], "Init 44100");
    EXPECT_EQ(audio.calls[1], "Load PA1.wav");
    EXPECT_EQ(audio.calls[25], "Load AA.wav");
    EXPECT_EQ(audio.calls[64], "Load BB2.wav");
  }
  EXPECT_EQ(audio.calls.back(), "Free");
}

TEST(SampleBank, WithoutOutputLoadsNothingAndPlaysNothing) {
  TRecordingAudio audio;
  audio.initSucceeds = false;
  TSP0256Emulator engine(&audio, "voice");
  engine.Speak(reinterpret_cast<const unsigned char*>("\x01\x19\x40"));
  engine.TestPhonemes();
  EXPECT_EQ(audio.calls, std::vector<std::string>{"Init 44100"});
}

TEST(SampleBank, WithoutAnAudioLibraryEverythingIsSilent) {
  TSP0256Emulator engine;
  engine.Speak(reinterpret_cast<const unsigned char*>("\x01\x19\x40"));
  engine.TestPhonemes();
}

// Playback starts every sample of the string back to back, then waits once, for the last.
TEST(Speak, StartsTheSamplesInOrderAndWaitsForTheLast) {
  struct Case {
    const char* codes;  // bytes code + 1
    std::vector<std::uint32_t> played;
  };
  const Case cases[] = {
      {"", {}},
      {"\x01", {SampleOf(0)}},
      {"\x19\x08\x40", {SampleOf(24), SampleOf(7), SampleOf(63)}},
      {"\x08\x08", {SampleOf(7), SampleOf(7)}},          // the same code twice plays twice
      {"\x08\x41\xFF\x08", {SampleOf(7), SampleOf(7)}},  // bytes that are no code are passed over
  };
  for (const Case& c : cases) {
    TRecordingAudio audio;
    TSP0256Emulator engine(&audio, "voice");
    engine.Speak(reinterpret_cast<const unsigned char*>(c.codes));
    EXPECT_EQ(audio.played, c.played) << "codes of length " << std::strlen(c.codes);
    const auto calls = CallsAfterLoading(audio);
    if (c.played.empty()) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), c.played.size() + 1);
      // The channel of the last playback is the newest handle: 64 samples + one per playback.
      EXPECT_EQ(calls.back(), "WaitEnd " + std::to_string(kAllophoneCount + c.played.size()));
    }
  }
}

TEST(Speak, SkipsAllophonesWhoseSampleDidNotLoad) {
  TRecordingAudio audio;
  audio.unloadable = {"EH.wav"};
  TSP0256Emulator engine(&audio, "voice");
  engine.Speak(reinterpret_cast<const unsigned char*>("\x08\x19\x08"));  // EH AA EH
  // With EH's slot empty, AA got the handle of EH.
  EXPECT_EQ(audio.played, std::vector<std::uint32_t>{SampleOf(24) - 1});
}

TEST(TestPhonemes, PlaysEveryLoadedSampleInCodeOrderAndKeepsTheCodeString) {
  TRecordingAudio audio;
  audio.unloadable = {"PA1.wav", "ZH.wav"};
  TSP0256Emulator engine(&audio, "voice");
  engine.Translate("!");
  const std::vector<unsigned char> before(engine.GetCodes(),
                                          engine.GetCodes() + std::strlen(
                                              reinterpret_cast<const char*>(engine.GetCodes())));
  engine.TestPhonemes();
  std::vector<std::uint32_t> expected;
  for (std::uint32_t handle = 1; handle <= kAllophoneCount - 2; ++handle) expected.push_back(handle);
  EXPECT_EQ(audio.played, expected);
  EXPECT_EQ(CallsAfterLoading(audio).back(), "WaitEnd " + std::to_string(2 * (kAllophoneCount - 2)));
  EXPECT_EQ(std::vector<unsigned char>(engine.GetCodes(), engine.GetCodes() + before.size()), before);
  EXPECT_EQ(engine.GetCodes()[before.size()], 0);
}

}  // namespace
}  // namespace tellora
