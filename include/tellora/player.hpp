#pragma once
#if __cplusplus < 202002L
#error \
    "The C++ headers of libtellora need C++20: compile with -std=c++20 (C and older C++ can use the C API of <tellora/tellora.h>)"
#endif
// Playing a rendering on a sound output, in the background: the caller's thread goes on, and
// any thread can stop the sound at once.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

#include "tellora/export.h"
#include "tellora/voice.hpp"

namespace tellora {

// A sound output could not be opened or went away.
class TELLORA_API AudioOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the sound goes: a sound device, a file, a test's recorder. Open, Write and Drain are
// called from one thread at a time; Stop from any thread.
class TELLORA_API AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Gets ready to play PCM of format; throws AudioOutputError when it cannot.
  virtual void Open(const PcmFormat& format) = 0;
  // Queues interleaved samples, blocking while the queue is full (so memory stays bounded).
  // Returns at once after Stop.
  virtual void Write(std::span<const std::int16_t> samples) = 0;
  // Returns when everything written has been heard, or at once after Stop.
  virtual void Drain() = 0;
  // Silences the output at once and drops what is queued, until the next Open.
  virtual void Stop() = 0;
};

class TELLORA_API Player {
 public:
  explicit Player(AudioOutput& output);
  // Stops what is playing.
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Stops what is playing, opens the output for the rendering's format (an AudioOutputError
  // comes out here) and plays the rendering in the background.
  void Play(std::unique_ptr<Rendering> rendering);
  // Returns when the rendering has been heard to its end or stopped; throws what ended it early
  // (an AudioOutputError of the output, say), once.
  void Wait();
  // Ends the sound at once. Safe from any thread, also while another waits.
  void Stop();
  bool Playing() const;

  class Impl;

 private:
  std::unique_ptr<Impl> FImpl;
};

}  // namespace tellora
