#include "sdl_audio_library.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "decode_stream.h"

namespace tellora {

namespace {

constexpr std::uint32_t kDeviceChannels = 1;
constexpr std::uint32_t kDeviceBits = 16;
constexpr Uint16 kDeviceBufferFrames = 1024;
// How often a wait looks whether the device has gone away (unplugged) and stopped playing.
constexpr auto kDeviceCheckInterval = std::chrono::milliseconds(200);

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

TSdlAudioLibrary::TSdlAudioLibrary(TMode mode) : FMode(mode) {}

TSdlAudioLibrary::~TSdlAudioLibrary() { Free(); }

bool TSdlAudioLibrary::Init(std::uint32_t rateHz) {
  if (FMode == TMode::DecodeOnly) {
    FInitError = "no output wanted";
    return false;
  }
  if (FDevice != 0) return true;
  TQuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    FInitError = SDL_GetError();
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(rateHz);
  wanted.format = AUDIO_S16LSB;  // the byte order of the decoded WAV data
  wanted.channels = kDeviceChannels;
  wanted.samples = kDeviceBufferFrames;
  wanted.callback = &FillBuffer;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the hardware takes, so the queue holds one format.
  FDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (FDevice == 0) {
    FInitError = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  FDeviceRateHz = rateHz;
  FDeviceBufferFrames = obtained.samples;
  return true;  // paused until there is something to play
}

std::uint32_t TSdlAudioLibrary::SampleLoad(const char* path) {
  if (FDevice == 0) return 0;
  const TStreamFormat deviceFormat{FDeviceRateHz, kDeviceChannels, kDeviceBits};
  const auto stream = TDecodeStream::Open(path, &deviceFormat);
  if (!stream) return 0;
  const std::uint32_t handle = NewHandle();
  FSamples[handle] = std::make_shared<const TPcm>(stream->ReadAll());
  return handle;
}

std::uint32_t TSdlAudioLibrary::SamplePlay(std::uint32_t sample) {
  const auto found = FSamples.find(sample);
  if (found == FSamples.end()) return 0;
  const std::uint32_t channel = NewHandle();
  {
    std::lock_guard lock(FQueueMutex);
    FQueue.push_back(TPlayback{found->second, 0, channel});
  }
  SDL_PauseAudioDevice(FDevice, 0);
  return channel;
}

bool TSdlAudioLibrary::IsQueued(std::uint32_t channel) {
  return std::any_of(FQueue.begin(), FQueue.end(),
                     [channel](const TPlayback& p) { return p.channel == channel; });
}

bool TSdlAudioLibrary::IsActive(std::uint32_t handle) {
  if (const auto stream = FStreams.find(handle); stream != FStreams.end()) {
    return stream->second->HasData();
  }
  std::lock_guard lock(FQueueMutex);
  return IsQueued(handle);
}

bool TSdlAudioLibrary::DeviceStopped() {
  return FDevice == 0 || SDL_GetAudioDeviceStatus(FDevice) == SDL_AUDIO_STOPPED;
}

void TSdlAudioLibrary::WaitEnd(std::uint32_t channel) {
  {
    std::unique_lock lock(FQueueMutex);
    while (IsQueued(channel)) {
      if (FChannelEnded.wait_for(lock, kDeviceCheckInterval) == std::cv_status::timeout &&
          DeviceStopped()) {
        FQueue.clear();  // nothing will play them any more
        return;
      }
    }
  }
  // The device took the channel's last frames with its latest buffer; that buffer is still playing.
  std::this_thread::sleep_for(std::chrono::microseconds(1'000'000ull * FDeviceBufferFrames /
                                                        std::max<std::uint32_t>(FDeviceRateHz, 1)));
  // With nothing left to play the device rests, instead of waking to play silence. (Not under
  // FQueueMutex: pausing takes the device's lock, which the device holds while it takes ours.)
  bool idle;
  {
    std::lock_guard lock(FQueueMutex);
    idle = FQueue.empty();
  }
  if (idle) SDL_PauseAudioDevice(FDevice, 1);
}

// Runs on SDL's audio thread: hands out the queued samples end to end, silence when none is left.
void TSdlAudioLibrary::FillBuffer(void* self, std::uint8_t* out, int bytes) {
  auto& library = *static_cast<TSdlAudioLibrary*>(self);
  auto left = static_cast<std::size_t>(bytes);
  bool ended = false;
  {
    std::lock_guard lock(library.FQueueMutex);
    while (!library.FQueue.empty()) {
      TPlayback& front = library.FQueue.front();
      const std::size_t take = std::min(left, front.pcm->size() - front.playedBytes);
      std::memcpy(out, front.pcm->data() + front.playedBytes, take);
      out += take;
      left -= take;
      front.playedBytes += take;
      if (front.playedBytes < front.pcm->size()) break;
      library.FQueue.pop_front();
      ended = true;
    }
  }
  std::memset(out, 0, left);
  if (ended) library.FChannelEnded.notify_all();
}

void TSdlAudioLibrary::CloseDevice() {
  if (FDevice == 0) return;
  SDL_CloseAudioDevice(FDevice);  // returns once the device's thread has stopped
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  FDevice = 0;
  FQueue.clear();
}

void TSdlAudioLibrary::Free() {
  CloseDevice();
  FSamples.clear();
  FStreams.clear();
}

std::uint32_t TSdlAudioLibrary::StreamCreateFile(const char* path,
                                                 const TStreamFormat* convertTo) {
  auto stream = TDecodeStream::Open(path, convertTo);
  if (!stream) return 0;
  const std::uint32_t handle = NewHandle();
  FStreams[handle] = std::move(stream);
  return handle;
}

bool TSdlAudioLibrary::GetInfo(std::uint32_t stream, TStreamFormat& format) {
  const auto found = FStreams.find(stream);
  if (found == FStreams.end()) return false;
  format = found->second->Format();
  return true;
}

std::int32_t TSdlAudioLibrary::GetData(std::uint32_t stream, void* buffer, std::uint32_t bytes) {
  const auto found = FStreams.find(stream);
  return found == FStreams.end() ? -1 : found->second->Read(buffer, bytes);
}

void TSdlAudioLibrary::StreamFree(std::uint32_t stream) { FStreams.erase(stream); }

}  // namespace tellora
