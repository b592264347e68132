#pragma once
// Speaking one message at a time in the background, and saying what happens as it is heard:
// when it begins, when each index mark is reached, and how it ends.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "message.h"
#include "tellora/player.hpp"

namespace tellora::speechd {

enum class TSpeechEvent { Begin, Mark, End, Stop, Pause };

class TMarkPlaces;

// Called from the thread that called Speak (Begin) and from the speaker's own (the rest).
using TEventSink = std::function<void(TSpeechEvent event, const std::string& mark)>;
// Where a failure of the sound output is told.
using TLogSink = std::function<void(const std::string& line)>;

class TSpeaker {
 public:
  TSpeaker(AudioOutput& output, TEventSink events, TLogSink log);
  // Stops what is speaking, without reporting it.
  ~TSpeaker();
  TSpeaker(const TSpeaker&) = delete;
  TSpeaker& operator=(const TSpeaker&) = delete;

  // Starts speaking a rendering, whose index marks fall where the marks say. Reports Begin, then
  // each mark when its place is heard, then End, or Stop when the sound output failed.
  void Speak(std::unique_ptr<Rendering> rendering, std::vector<TCodeMark> marks);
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
  void Watch(TMarkPlaces& places, double rateHz);
  void End(TRequest request);
};

}  // namespace tellora::speechd
