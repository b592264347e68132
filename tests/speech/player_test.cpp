// The player against a recording output: it plays in the background, stops at once from any
// thread, and hands on what went wrong.
#include "tellora/player.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "recording_output.h"
#include "tellora/voice.hpp"

namespace tellora {
namespace {

using testing::TRecordingOutput;
using namespace std::chrono_literals;

// A rendering of frames counted up from 1, in a format of its own.
class TCountingRendering final : public Rendering {
 public:
  // Starting from an unusual format lets a test check that the player opens the output in the
  // rendering's format and not in a fixed one.
  TCountingRendering(std::size_t frames, PcmFormat format) : FFrames(frames), FFormat(format) {}
  PcmFormat Format() const override { return FFormat; }
  // Fills as many whole frames as fit and returns frames, not values: room for 5 values in stereo
  // takes 2 frames and returns 2. FDone carries the count over to the next call, so chunks
  // continue each other, and a call after the last frame returns 0.
  std::size_t Render(std::span<std::int16_t> out) override {
    std::size_t frames = 0;
    for (; frames < out.size() / FFormat.channels && FDone < FFrames; ++frames, ++FDone) {
      for (std::size_t c = 0; c < FFormat.channels; ++c)
        out[frames * FFormat.channels + c] = static_cast<std::int16_t>(FDone + 1);
    }
    return frames;
  }
  // The whole rendering counts as one code, so the comparison gives 0 until the last frame is out
  // and 1 from then on.
  std::size_t CodesDone() const override { return FDone == FFrames; }
  std::size_t CodeCount() const override { return 1; }

 private:
  std::size_t FFrames;
  std::size_t FDone = 0;
  PcmFormat FFormat;
};

// The values a TCountingRendering of this length puts out, each frame's number repeated for every
// channel: 2 frames in stereo are 1, 1, 2, 2.
std::vector<std::int16_t> CountedUp(std::size_t frames, std::size_t channels) {
  std::vector<std::int16_t> values;
  for (std::size_t f = 0; f < frames; ++f)
    values.insert(values.end(), channels, static_cast<std::int16_t>(f + 1));
  return values;
}

TEST(Player, OpensForTheRenderingsFormatPlaysItAllInOrderThenDrains) {
  TRecordingOutput output;
  Player player(output);
  for (const PcmFormat format : {PcmFormat{22050, 1}, PcmFormat{11025, 2}}) {
    player.Play(std::make_unique<TCountingRendering>(3000, format));
    // Without this wait the next Play would cut the first rendering short, and the output would
    // not hold all 3000 frames of it.
    player.Wait();
    EXPECT_EQ(output.Opened().back(), format);
  }
  EXPECT_EQ(output.Opened().size(), 2u);
  const std::vector<std::int16_t> mono = CountedUp(3000, 1), stereo = CountedUp(3000, 2);
  std::vector<std::int16_t> both = mono;
  both.insert(both.end(), stereo.begin(), stereo.end());
  EXPECT_EQ(output.Written(), both);
  EXPECT_GT(output.Writes(), 2);  // in chunks, not all at once
  EXPECT_EQ(output.Drains(), 2);
  EXPECT_FALSE(player.Playing());
}

TEST(Player, PlaysWithoutHoldingUpItsCallerAndStopsAtOnceFromAnotherThread) {
  TRecordingOutput output;
  // Write calls this before it takes its lock, so WaitForStop can take the same lock itself.
  output.beforeWrite = [&] { output.WaitForStop(); };  // a device that never takes more
  Player player(output);
  player.Play(std::make_unique<TCountingRendering>(1'000'000, PcmFormat{}));
  EXPECT_TRUE(player.Playing());
  const auto start = std::chrono::steady_clock::now();
  std::thread([&] {
    std::this_thread::sleep_for(50ms);
    player.Stop();
  }).join();
  player.Wait();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(player.Playing());
  EXPECT_EQ(output.Drains(), 0);  // stopped, not played to the end
}

TEST(Player, PlayingAnewStopsWhatIsPlaying) {
  TRecordingOutput output;
  bool first = true;
  output.beforeWrite = [&] {
    if (first) output.WaitForStop();
  };
  Player player(output);
  player.Play(std::make_unique<TCountingRendering>(1'000'000, PcmFormat{}));
  first = false;
  player.Play(std::make_unique<TCountingRendering>(10, PcmFormat{}));
  player.Wait();
  // A write that Stop releases returns without keeping its samples, and the next Open clears the
  // stopped flag, so the ten new frames are kept.
  EXPECT_EQ(output.Written(), CountedUp(10, 1));
}

TEST(Player, WhatEndsThePlayingComesOutOfWaitAndAnOutputThatWillNotOpenOutOfPlay) {
  TRecordingOutput output;
  output.beforeWrite = [] { throw AudioOutputError("The sound device went away."); };
  Player player(output);
  player.Play(std::make_unique<TCountingRendering>(100, PcmFormat{}));
  // The error is thrown by a write while playing in the background, and it is kept until a caller
  // waits.
  EXPECT_THROW(player.Wait(), AudioOutputError);
  player.Wait();  // told once

  // Open throws this inside Play, so the caller learns of it there and nothing is left playing.
  output.openError = "no sound card";
  EXPECT_THROW(player.Play(std::make_unique<TCountingRendering>(100, PcmFormat{})),
               AudioOutputError);
  EXPECT_FALSE(player.Playing());
}

TEST(Player, StoppingWhenNothingPlaysDoesNoHarm) {
  TRecordingOutput output;
  Player player(output);
  player.Stop();
  player.Wait();
  // Playing after an idle Stop shows that the stop does not linger and swallow the next rendering.
  player.Play(std::make_unique<TCountingRendering>(5, PcmFormat{}));
  player.Wait();
  EXPECT_EQ(output.Written(), CountedUp(5, 1));
}

}  // namespace
}  // namespace tellora
