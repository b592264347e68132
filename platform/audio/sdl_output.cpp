#include "sdl_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace tellora {

namespace {

// About 23 ms at the voices' 22,050 Hz: the first sound waits for the first buffer to fill.
constexpr Uint16 kDeviceBufferFrames = 512;
// Audio queued ahead of the device: enough to play on without a gap while the player's thread
// waits for the processor on a busy machine. A stop empties it at once, so it costs no delay.
constexpr std::uint32_t kQueueMs = 500;
// How often a wait looks at the queue and at the device.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Sound systems that SDL tries (ALSA above all) write their own complaints to standard error when
// there is no sound card; SDL's error text says what matters, so they are kept quiet meanwhile.
class TQuietStandardError {
 public:
  TQuietStandardError() : FSaved(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (FSaved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~TQuietStandardError() {
    if (FSaved < 0) return;
    ::dup2(FSaved, STDERR_FILENO);
    ::close(FSaved);
  }
  TQuietStandardError(const TQuietStandardError&) = delete;
  TQuietStandardError& operator=(const TQuietStandardError&) = delete;

 private:
  int FSaved;
};

}  // namespace

TSdlOutput::~TSdlOutput() { Close(); }

void TSdlOutput::Open(const PcmFormat& format) {
  FStopped = false;
  FPlaying = false;
  // A device that went away (a sound server restarted, a card unplugged) is opened anew: a
  // program that stays, such as the speech-dispatcher module, would otherwise stay silent.
  if (FDevice != 0 && format == FFormat && SDL_GetAudioDeviceStatus(FDevice) != SDL_AUDIO_STOPPED)
    return;
  Close();
  TQuietStandardError quiet;
  // Otherwise SDL turns Ctrl-C and SIGTERM into quit events that nothing here reads, and neither
  // tellora say nor the window could be stopped by them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw AudioOutputError(SDL_GetError());
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(format.rateHz);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = static_cast<Uint8>(format.channels);
  wanted.samples = kDeviceBufferFrames;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the hardware takes.
  FDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (FDevice == 0) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw AudioOutputError(reason);
  }
  FFormat = format;
  FBufferFrames = obtained.samples;
}

void TSdlOutput::Close() {
  if (FDevice == 0) return;
  SDL_CloseAudioDevice(FDevice);  // returns once the device's thread has stopped
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  FDevice = 0;
}

// An unplugged device stops, and would never take what is queued.
void TSdlOutput::ThrowIfGone() const {
  if (SDL_GetAudioDeviceStatus(FDevice) == SDL_AUDIO_STOPPED)
    throw AudioOutputError("the sound device went away");
}

void TSdlOutput::Write(std::span<const std::int16_t> samples) {
  if (FDevice == 0) throw AudioOutputError("the sound output is not open");
  const std::uint32_t limitBytes = FFormat.rateHz * FFormat.channels * 2 * kQueueMs / 1000;
  while (!FStopped && SDL_GetQueuedAudioSize(FDevice) > limitBytes) {
    ThrowIfGone();
    std::this_thread::sleep_for(kPollInterval);
  }
  if (FStopped) return;
  if (SDL_QueueAudio(FDevice, samples.data(), static_cast<Uint32>(samples.size_bytes())) != 0) {
    throw AudioOutputError(SDL_GetError());
  }
  // The device starts only once its first buffers are there; it would fill a gap with silence.
  const std::uint32_t twoBuffersBytes = 2 * FBufferFrames * FFormat.channels * 2;
  if (SDL_GetQueuedAudioSize(FDevice) >= twoBuffersBytes) Start();
}

void TSdlOutput::Start() {
  if (FPlaying) return;
  SDL_PauseAudioDevice(FDevice, 0);
  FPlaying = true;
}

void TSdlOutput::Drain() {
  if (FDevice == 0) return;
  if (!FStopped && SDL_GetQueuedAudioSize(FDevice) > 0) Start();
  while (!FStopped && SDL_GetQueuedAudioSize(FDevice) > 0) {
    ThrowIfGone();
    std::this_thread::sleep_for(kPollInterval);
  }
  // The device took the last frames with its latest buffer; that buffer is still playing.
  if (!FStopped) {
    std::this_thread::sleep_for(
        std::chrono::microseconds(1'000'000ull * FBufferFrames / FFormat.rateHz));
  }
  // With nothing left to play the device rests, instead of waking to play silence.
  SDL_PauseAudioDevice(FDevice, 1);
  FPlaying = false;
}

// FPlaying is left to the thread that writes; the next Open starts afresh.
void TSdlOutput::Stop() {
  FStopped = true;
  if (FDevice == 0) return;
  SDL_PauseAudioDevice(FDevice, 1);
  SDL_ClearQueuedAudio(FDevice);
}

std::string SdlVersionText() {
  SDL_version linked{};
  SDL_GetVersion(&linked);
  return "SDL " + std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
         std::to_string(linked.patch);
}

}  // namespace tellora
