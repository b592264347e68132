// Speak through SDL's disk driver, which writes what a sound card would play into a file: the
// samples must follow each other there exactly, with nothing between them and nothing lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "sdl_output.h"
#include "sp0256emulator.h"
#include "wav_fixtures.h"

namespace tellora {
namespace {

using testing::Pcm;
using testing::TBytes;
using testing::TTempFolder;
using testing::TWavFormat;

// The device opens in the voice's format, so the samples reach it unconverted and can be found
// byte for byte.
constexpr TWavFormat kDeviceFormat{44100, 1, 16};
constexpr std::size_t kFrames = 2205;  // 50 ms
constexpr int kEH = 7, kIY = 19, kAA = 24;

std::size_t FirstSound(const TBytes& raw) {
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
    if (raw[i] != 0 || raw[i + 1] != 0) return i;
  }
  return raw.size();
}

// Speaks EH AA EH IY from a voice in format through the disk driver; returns what the device
// played and how long Speak took.
// The voice's samples are in format, AA's (the voice's format) in kDeviceFormat.
std::pair<TBytes, std::chrono::steady_clock::duration> SpeakOnDisk(const TWavFormat& format,
                                                                   std::size_t frames) {
  TTempFolder folder;
  const std::string voice = folder / "phonemes";
  std::filesystem::create_directory(voice);
  testing::WriteVoice(voice, format, frames);
  testing::WriteWav(voice + "/AA.wav", kDeviceFormat, Pcm(kDeviceFormat, kFrames, kAA));
  const std::string played = folder / "played.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);

  std::chrono::steady_clock::duration speaking{};
  {
    TSdlOutput output;
    TSP0256Emulator engine(std::make_shared<const SampleVoice>(SampleVoice::Load(voice)), &output);
    const auto start = std::chrono::steady_clock::now();
    engine.Speak(reinterpret_cast<const unsigned char*>("\x08\x19\x08\x14"));
    speaking = std::chrono::steady_clock::now() - start;
  }  // the device closes and its file is complete
  return {testing::ReadFile(played), speaking};
}

TEST(SpeakOnDisk, PlaysTheSamplesEndToEndAndReturnsWhenTheyHaveBeenPlayed) {
  const auto [raw, speaking] = SpeakOnDisk(kDeviceFormat, kFrames);

  TBytes expected;
  for (int code : {kEH, kAA, kEH, kIY}) {
    const TBytes data = Pcm(kDeviceFormat, kFrames, code);
    expected.insert(expected.end(), data.begin(), data.end());
  }
  const std::size_t start = FirstSound(raw);
  ASSERT_GE(raw.size(), start + expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), raw.begin() + start));
  EXPECT_EQ(FirstSound(TBytes(raw.begin() + start + expected.size(), raw.end())),
            raw.size() - start - expected.size())
      << "sound after the last sample";
  // Four samples of 50 ms were heard before Speak returned (the device plays in real time; one
  // buffer of it may still be under way).
  EXPECT_GE(speaking, std::chrono::milliseconds(200 - 24));
}

// Samples at half the voice's rate are converted one by one; together they last as long.
TEST(SpeakOnDisk, ConvertedSamplesKeepTheirLength) {
  const TWavFormat halfRate{kDeviceFormat.rateHz / 2, 1, 16};
  const auto [raw, speaking] = SpeakOnDisk(halfRate, kFrames / 2);
  std::size_t first = raw.size(), last = 0;
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
    if (raw[i] == 0 && raw[i + 1] == 0) continue;
    first = std::min(first, i);
    last = i;
  }
  ASSERT_LT(first, raw.size());
  EXPECT_NEAR(static_cast<double>(last - first) / 2 + 1, 4.0 * kFrames, 8.0);
}

}  // namespace
}  // namespace tellora
