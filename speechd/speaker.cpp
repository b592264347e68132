#include "speaker.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>

namespace tellora::speechd {

namespace {
// How often the watcher looks whether a mark has been heard or the sound has ended.
constexpr auto kWatchInterval = std::chrono::milliseconds(5);
}  // namespace

void TMarkPlaces::Add(const TMarkRun& run) {
  std::lock_guard lock(FLock);
  FRuns.push_back({run, 0});
}

void TMarkPlaces::Passed(std::size_t codesDone, std::uint64_t frames) {
  std::lock_guard lock(FLock);
  for (; FPlaced < FRuns.size() && FRuns[FPlaced].run.code <= codesDone; ++FPlaced)
    FRuns[FPlaced].frame = frames;
}

void TMarkPlaces::Finished(std::uint64_t frames) { Passed(SIZE_MAX, frames); }

std::optional<TMarkPlaces::TPlaced> TMarkPlaces::First() const {
  std::lock_guard lock(FLock);
  return FPlaced > 0 ? std::optional(FRuns.front()) : std::nullopt;
}

void TMarkPlaces::Take() {
  std::lock_guard lock(FLock);
  FRuns.pop_front();
  --FPlaced;
}

namespace {

class TMarkedRendering final : public Rendering {
 public:
  TMarkedRendering(std::unique_ptr<Rendering> inner, std::shared_ptr<TMarkPlaces> places)
      : FInner(std::move(inner)), FPlaces(std::move(places)) {}

  PcmFormat Format() const override { return FInner->Format(); }
  // A mark is placed at the end of the chunk in which its code was finished: at most a chunk late.
  // One read while this chunk was made, of a code finished before it, falls where it begins.
  std::size_t Render(std::span<std::int16_t> out) override {
    const std::size_t doneBefore = FInner->CodesDone();
    const std::size_t frames = FInner->Render(out);
    FPlaces->Passed(doneBefore, FFrames);
    FFrames += frames;
    if (frames == 0) {
      FPlaces->Finished(FFrames);
    } else {
      FPlaces->Passed(FInner->CodesDone(), FFrames);
    }
    return frames;
  }
  std::size_t CodesDone() const override { return FInner->CodesDone(); }
  std::size_t CodeCount() const override { return FInner->CodeCount(); }

 private:
  std::unique_ptr<Rendering> FInner;
  std::shared_ptr<TMarkPlaces> FPlaces;
  std::uint64_t FFrames = 0;
};

}  // namespace

TSpeaker::TSpeaker(AudioOutput& output, TEventSink events, TLogSink log)
    : FEvents(std::move(events)), FLog(std::move(log)), FPlayer(output) {}

TSpeaker::~TSpeaker() {
  FClosing = true;
  FPlayer.Stop();
  Join();
}

void TSpeaker::Join() {
  if (FWatcher.joinable()) FWatcher.join();
}

void TSpeaker::Speak(std::unique_ptr<Rendering> rendering, std::shared_ptr<TMarkPlaces> places,
                     TMarkNames names) {
  Join();
  FRequest = TRequest::None;
  FSpeaking = true;
  const double rateHz = rendering->Format().rateHz;
  try {
    FPlayer.Play(std::make_unique<TMarkedRendering>(std::move(rendering), places));
  } catch (const AudioOutputError& error) {
    FLog(std::string("cannot play: ") + error.what());
    FEvents(TSpeechEvent::Begin, {});
    End(TRequest::Stop);
    return;
  }
  FEvents(TSpeechEvent::Begin, {});
  FWatcher = std::thread(
      [this, places, names = std::move(names), rateHz] { Watch(*places, names, rateHz); });
}

void TSpeaker::Stop() {
  if (!FSpeaking) return;
  FRequest = TRequest::Stop;
  FPlayer.Stop();
}

// A stop asked for before stays a stop: the speech has been given up, not paused.
void TSpeaker::Pause() {
  if (!FSpeaking) return;
  TRequest none = TRequest::None;
  FRequest.compare_exchange_strong(none, TRequest::Pause);
  FPlayer.Stop();
}

// The sound plays in step with the clock from its start, so a mark is heard when the clock passes
// its frame.
void TSpeaker::Watch(TMarkPlaces& places, const TMarkNames& names, double rateHz) {
  using clock = std::chrono::steady_clock;
  const clock::time_point start = clock::now();
  const auto report = [this](const std::string& name) { FEvents(TSpeechEvent::Mark, name); };
  const auto reportHeard = [&](bool all) {
    while (const std::optional<TMarkPlaces::TPlaced> placed = places.First()) {
      const auto heardAt = start + std::chrono::duration_cast<clock::duration>(
                                       std::chrono::duration<double>(placed->frame / rateHz));
      if (!all && heardAt > clock::now()) return;
      names(placed->run, report);
      places.Take();
    }
  };
  while (FPlayer.Playing()) {
    reportHeard(false);
    std::this_thread::sleep_for(kWatchInterval);
  }
  TRequest request = FRequest;
  // A failure stops the message, unless a request ended it already.
  const auto failed = [&](const std::string& why) {
    FLog(why);
    if (request == TRequest::None) request = TRequest::Stop;
  };
  try {
    FPlayer.Wait();
  } catch (const AudioOutputError& error) {
    failed(std::string("the sound output failed: ") + error.what());
  } catch (const std::bad_alloc&) {
    failed("cannot speak the rest of the message: there is not enough memory for it");
  } catch (const std::exception& error) {
    failed(std::string("cannot speak the rest of the message: ") + error.what());
  }
  if (FClosing) return;
  if (request == TRequest::None) reportHeard(true);
  End(request);
}

// Speaking is over before the event goes out: speech-dispatcher may send the next message as
// soon as it reads it.
void TSpeaker::End(TRequest request) {
  FSpeaking = false;
  FEvents(request == TRequest::None    ? TSpeechEvent::End
          : request == TRequest::Pause ? TSpeechEvent::Pause
                                       : TSpeechEvent::Stop,
          {});
}

}  // namespace tellora::speechd
