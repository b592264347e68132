#include "speaker.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>

namespace tellora::speechd {

namespace {
// How often the watcher looks whether a mark has been heard or the sound has ended.
constexpr auto kWatchInterval = std::chrono::milliseconds(5);
}  // namespace

// Where each mark falls in the sound, in frames from the start, learnt as the rendering passes it.
class TMarkPlaces {
 public:
  explicit TMarkPlaces(std::vector<TCodeMark> marks)
      : FMarks(std::move(marks)), FFrames(FMarks.size()) {
    Passed(0, 0);
  }

  // The rendering has made frames frames, the first codesDone codes complete among them.
  void Passed(std::size_t codesDone, std::uint64_t frames) {
    std::lock_guard lock(FLock);
    for (; FPlaced < FMarks.size() && FMarks[FPlaced].code <= codesDone; ++FPlaced)
      FFrames[FPlaced] = frames;
  }
  void Finished(std::uint64_t frames) { Passed(SIZE_MAX, frames); }

  std::size_t Count() const { return FMarks.size(); }
  const std::string& Name(std::size_t i) const { return FMarks[i].name; }
  std::optional<std::uint64_t> Frame(std::size_t i) const {
    std::lock_guard lock(FLock);
    return i < FPlaced ? std::optional(FFrames[i]) : std::nullopt;
  }

 private:
  const std::vector<TCodeMark> FMarks;
  mutable std::mutex FLock;
  std::vector<std::uint64_t> FFrames;
  std::size_t FPlaced = 0;
};

namespace {

class TMarkedRendering final : public Rendering {
 public:
  TMarkedRendering(std::unique_ptr<Rendering> inner, std::shared_ptr<TMarkPlaces> places)
      : FInner(std::move(inner)), FPlaces(std::move(places)) {}

  PcmFormat Format() const override { return FInner->Format(); }
  // A mark is placed at the end of the chunk in which its code was finished: at most a chunk late.
  std::size_t Render(std::span<std::int16_t> out) override {
    const std::size_t frames = FInner->Render(out);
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

void TSpeaker::Speak(std::unique_ptr<Rendering> rendering, std::vector<TCodeMark> marks) {
  Join();
  FRequest = TRequest::None;
  FSpeaking = true;
  auto places = std::make_shared<TMarkPlaces>(std::move(marks));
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
  FWatcher = std::thread([this, places, rateHz] { Watch(*places, rateHz); });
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
void TSpeaker::Watch(TMarkPlaces& places, double rateHz) {
  using clock = std::chrono::steady_clock;
  const clock::time_point start = clock::now();
  std::size_t next = 0;
  const auto reportHeard = [&](bool all) {
    for (; next < places.Count(); ++next) {
      const std::optional<std::uint64_t> frame = places.Frame(next);
      if (!frame) return;
      const auto heardAt = start + std::chrono::duration_cast<clock::duration>(
                                       std::chrono::duration<double>(*frame / rateHz));
      if (!all && heardAt > clock::now()) return;
      FEvents(TSpeechEvent::Mark, places.Name(next));
    }
  };
  while (FPlayer.Playing()) {
    reportHeard(false);
    std::this_thread::sleep_for(kWatchInterval);
  }
  TRequest request = FRequest;
  try {
    FPlayer.Wait();
  } catch (const std::exception& error) {
    FLog(std::string("the sound output failed: ") + error.what());
    if (request == TRequest::None) request = TRequest::Stop;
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
