#pragma once
// Sound through SDL2. The device is opened in the voice's format and SDL converts to whatever the
// hardware takes; SDL honours SDL_AUDIODRIVER, so its dummy and disk drivers stand in for a
// sound card.

#include <atomic>
#include <cstdint>
#include <string>

#include "tellora/player.hpp"

namespace tellora {

class TSdlOutput final : public AudioOutput {
 public:
  TSdlOutput() = default;
  ~TSdlOutput() override;
  TSdlOutput(const TSdlOutput&) = delete;
  TSdlOutput& operator=(const TSdlOutput&) = delete;

  void Open(const PcmFormat& format) override;
  void Write(std::span<const std::int16_t> samples) override;
  void Drain() override;
  void Stop() override;

 private:
  std::uint32_t FDevice = 0;  // SDL_AudioDeviceID; 0 while closed
  PcmFormat FFormat;
  std::uint32_t FBufferFrames = 0;
  bool FPlaying = false;  // the device has been started since the last Open, Stop or Drain
  std::atomic<bool> FStopped{false};

  void Close();
  void ThrowIfGone() const;
  void Start();
};

// "SDL 2.26.5": the SDL that is loaded.
std::string SdlVersionText();

}  // namespace tellora
