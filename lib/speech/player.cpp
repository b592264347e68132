// The player pumps a rendering into the output on a thread of its own, chunk by chunk, so that
// the caller's thread is free and a stop takes effect between two chunks at the latest.
#include "tellora/player.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tellora {

namespace {
// Small, so that the output's queue stays short and a stop is quick.
constexpr std::size_t kChunkFrames = 512;
}  // namespace

class [[gnu::visibility("hidden")]] Player::Impl {
 public:
  explicit Impl(AudioOutput & output) : FOutput(output) {}
  ~Impl() { StopAndJoin(); }

  void Play(std::unique_ptr<Rendering> rendering) {
    StopAndJoin();
    FStopped = false;
    FError = nullptr;
    FOutput.Open(rendering->Format());
    FPlaying = true;
    FWorker = std::thread([this, rendering = std::move(rendering)] {
      Pump(*rendering);
      FPlaying = false;
    });
  }

  void Wait() {
    Join();
    std::exception_ptr error;
    {
      std::lock_guard lock(FErrorLock);
      std::swap(error, FError);
    }
    if (error) std::rethrow_exception(error);
  }

  void Stop() {
    FStopped = true;
    FOutput.Stop();
  }

  bool Playing() const { return FPlaying; }

 private:
  AudioOutput& FOutput;
  std::thread FWorker;
  std::atomic<bool> FStopped{false};
  std::atomic<bool> FPlaying{false};
  std::mutex FErrorLock;
  std::exception_ptr FError;

  void Join() {
    if (FWorker.joinable()) FWorker.join();
  }

  void StopAndJoin() {
    if (!FWorker.joinable()) return;
    Stop();
    FWorker.join();
  }

  void Pump(Rendering & rendering) {
    const std::size_t channels = rendering.Format().channels;
    try {
      std::vector<std::int16_t> chunk(kChunkFrames * channels);
      while (!FStopped) {
        const std::size_t frames = rendering.Render(chunk);
        if (frames == 0) {
          FOutput.Drain();
          return;
        }
        FOutput.Write(std::span<const std::int16_t>(chunk.data(), frames * channels));
      }
    } catch (...) {
      std::lock_guard lock(FErrorLock);
      FError = std::current_exception();
    }
  }
};

Player::Player(AudioOutput& output) : FImpl(std::make_unique<Impl>(output)) {}
Player::~Player() = default;

void Player::Play(std::unique_ptr<Rendering> rendering) { FImpl->Play(std::move(rendering)); }
void Player::Wait() { FImpl->Wait(); }
void Player::Stop() { FImpl->Stop(); }
bool Player::Playing() const { return FImpl->Playing(); }

}  // namespace tellora
