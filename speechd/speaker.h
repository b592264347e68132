#pragma once
// Speaking one message at a time in the background, and saying what happens as it is heard:
// when it begins, when each index mark is reached, and how it ends.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "message.h"
#include "tellora/player.hpp"

namespace tellora::speechd {

enum class TSpeechEvent { Begin, Mark, End, Stop, Pause };

// Called from the thread that called Speak (Begin) and from the speaker's own (the rest).
using TEventSink = std::function<void(TSpeechEvent event, const std::string& mark)>;
// Where a failure of the sound output or of the rendering is told.
using TLogSink = std::function<void(const std::string& line)>;
// Calls each with the name of each mark of a run, in order.
using TMarkNames =
    std::function<void(const TMarkRun& run, const std::function<void(const std::string&)>& each)>;

// The index marks of what is spoken, learnt as it is read, and where each falls in its sound:
// the marks of a run fall at the end of the chunk of sound in which their code was finished.
// Only the marks read and not yet heard are held.
class TMarkPlaces {
 public:
  // A run read, before its code has been rendered.
  void Add(const TMarkRun& run);
  // The rendering has made frames frames, the first codesDone codes complete among them.
  void Passed(std::size_t codesDone, std::uint64_t frames);
  void Finished(std::uint64_t frames);
  struct TPlaced {
    TMarkRun run;
    std::uint64_t frame;
  };
  // The first run not yet taken, when its place is known; Take takes it.
  std::optional<TPlaced> First() const;
  void Take();

 private:
  mutable std::mutex FLock;
  std::deque<TPlaced> FRuns;
  std::size_t FPlaced = 0;  // the first FPlaced of FRuns have their frame
};

class TSpeaker {
 public:
  TSpeaker(AudioOutput& output, TEventSink events, TLogSink log);
  // Stops what is speaking, without reporting it.
  ~TSpeaker();
  TSpeaker(const TSpeaker&) = delete;
  TSpeaker& operator=(const TSpeaker&) = delete;

  // Starts speaking a rendering, whose index marks come to marks as it reads them (names tells
  // their names). Reports Begin, then each mark when its place is heard, then End, or Stop when
  // the sound output or the rendering failed.
  void Speak(std::unique_ptr<Rendering> rendering, std::shared_ptr<TMarkPlaces> marks,
             TMarkNames names);
  // End the sound at once, reported as Stop or as Pause; nothing when nothing is speaking.
  void Stop();
  void Pause();
  bool Speaking() const { return FSpeaking; }

 private:
  enum class TRequest { None, Stop, Pause };

  TEventSink FEvents;
  TLogSink FLog;
  Player FPlayer;
  std::thread FWatcher;
  std::atomic<bool> FSpeaking{false};
  std::atomic<TRequest> FRequest{TRequest::None};
  std::atomic<bool> FClosing{false};

  void Join();
  void Watch(TMarkPlaces& places, const TMarkNames& names, double rateHz);
  void End(TRequest request);
};

}  // namespace tellora::speechd
