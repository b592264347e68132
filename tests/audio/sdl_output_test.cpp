// The SDL sound output with SDL's dummy driver, and without any.
#include "sdl_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace tellora {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const PcmFormat kFormat{22050, 1};

std::vector<std::int16_t> Silence(int ms) {
  return std::vector<std::int16_t>(kFormat.rateHz * ms / 1000, 1);
}

TEST(SdlOutput, PlaysInRealTimeAndDrainsToTheEnd) {
  TSdlOutput output;
  output.Open(kFormat);
  const auto start = steady_clock::now();
  for (int i = 0; i < 4; ++i) output.Write(Silence(100));
  output.Drain();
  // 400 ms were played before Drain returned; the queue never held more than a short while.
  EXPECT_GE(steady_clock::now() - start, milliseconds(400 - 50));
  output.Write(Silence(50));  // open and ready again
  output.Drain();
}

TEST(SdlOutput, StopFromAnotherThreadEndsAWriteAndADrainAtOnce) {
  TSdlOutput output;
  output.Open(kFormat);
  std::thread stopper([&] {
    std::this_thread::sleep_for(milliseconds(200));
    output.Stop();
  });
  const auto start = steady_clock::now();
  output.Write(Silence(5000));  // queued at once, beyond the queue's bound
  output.Write(Silence(5000));  // waits for room: the stop ends the wait
  output.Drain();
  stopper.join();
  EXPECT_LT(steady_clock::now() - start, milliseconds(1500));
  // Opening again undoes the stop.
  output.Open(kFormat);
  output.Write(Silence(20));
  output.Drain();
}

TEST(SdlOutput, AMissingDriverIsAnErrorThatSaysWhy) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  TSdlOutput output;
  try {
    output.Open(kFormat);
    ADD_FAILURE() << "opened";
  } catch (const AudioOutputError& error) {
    EXPECT_NE(std::string(error.what()), "");
  }
  EXPECT_THROW(output.Write(Silence(10)), AudioOutputError);
  output.Drain();  // nothing to wait for
  output.Stop();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SdlOutput, NamesTheSdlThatIsLoaded) { EXPECT_EQ(SdlVersionText().rfind("SDL 2.", 0), 0u); }

}  // namespace
}  // namespace tellora
