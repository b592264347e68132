#pragma once
// The audio library over SDL2 (output, and conversion between formats) and libsndfile (decoding).
// SDL honours SDL_AUDIODRIVER, so its dummy and disk drivers stand in for a sound card.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio_library.h"

namespace tellora {

class TDecodeStream;

class TSdlAudioLibrary final : public TAudioLibrary {
 public:
  // DecodeOnly never touches the sound system: Init fails, streams work. It serves commands that
  // only write files, so they start fast and run where there is no sound card.
  enum class TMode { Output, DecodeOnly };

  explicit TSdlAudioLibrary(TMode mode = TMode::Output);
  ~TSdlAudioLibrary() override;
  TSdlAudioLibrary(const TSdlAudioLibrary&) = delete;
  TSdlAudioLibrary& operator=(const TSdlAudioLibrary&) = delete;

  bool HasOutput() const { return FDevice != 0; }
  // Why Init failed, in SDL's words.
  const std::string& InitError() const { return FInitError; }

  bool Init(std::uint32_t rateHz) override;
  std::uint32_t SampleLoad(const char* path) override;
  std::uint32_t SamplePlay(std::uint32_t sample) override;
  bool IsActive(std::uint32_t handle) override;
  void WaitEnd(std::uint32_t channel) override;
  void Free() override;

  std::uint32_t StreamCreateFile(const char* path, const TStreamFormat* convertTo) override;
  bool GetInfo(std::uint32_t stream, TStreamFormat& format) override;
  std::int32_t GetData(std::uint32_t stream, void* buffer, std::uint32_t bytes) override;
  void StreamFree(std::uint32_t stream) override;

 private:
  using TPcm = std::vector<std::uint8_t>;  // frames in the device's format
  struct TPlayback {
    std::shared_ptr<const TPcm> pcm;
    std::size_t playedBytes = 0;
    std::uint32_t channel = 0;
  };

  const TMode FMode;
  std::string FInitError;
  std::uint32_t FDevice = 0;  // SDL_AudioDeviceID
  std::uint32_t FDeviceRateHz = 0;
  std::uint32_t FDeviceBufferFrames = 0;
  std::uint32_t FLastHandle = 0;
  std::map<std::uint32_t, std::shared_ptr<const TPcm>> FSamples;
  std::map<std::uint32_t, std::unique_ptr<TDecodeStream>> FStreams;

  // Shared with the device's thread.
  std::mutex FQueueMutex;
  std::condition_variable FChannelEnded;
  std::deque<TPlayback> FQueue;  // back to back, front playing

  std::uint32_t NewHandle() { return ++FLastHandle; }
  bool IsQueued(std::uint32_t channel);  // FQueueMutex held
  bool DeviceStopped();
  void CloseDevice();
  static void FillBuffer(void* self, std::uint8_t* out, int bytes);
};

}  // namespace tellora
