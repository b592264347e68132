#include "files/removed_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>

namespace tellora {

namespace {

// Fixed storage, so that the handler touches nothing that is allocated or freed meanwhile.
constexpr int kSlots = 16;
constexpr std::size_t kPathBytes = 4096;
enum TSlotState : int { kFree, kBusy, kHeld };

struct TSlot {
  std::atomic<int> state{kFree};
  char path[kPathBytes]{};
};
// Constant-initialised (kFree is zero), so that a program that never replaces a file never
// touches these pages.
constinit TSlot gSlots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
struct sigaction gPrevious[std::size(kSignals)];
std::once_flag gInstalled;

const struct sigaction* PreviousFor(int signal) {
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    if (kSignals[i] == signal) return &gPrevious[i];
  return nullptr;
}

void RemoveAndHandOn(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  for (TSlot& slot : gSlots)
    if (slot.state.load() == kHeld) ::unlink(slot.path);
  errno = savedErrno;
  const struct sigaction* previous = PreviousFor(signal);
  if (previous == nullptr) return;
  if (previous->sa_flags & SA_SIGINFO) {
    previous->sa_sigaction(signal, info, context);
  } else if (previous->sa_handler != SIG_DFL && previous->sa_handler != SIG_IGN) {
    previous->sa_handler(signal);
  } else if (previous->sa_handler == SIG_DFL) {
    // Ends the program as the signal would have: it is delivered again once this handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
  }
}

void Install() {
  struct sigaction ours {};
  ours.sa_sigaction = RemoveAndHandOn;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  for (const int signal : kSignals) sigaddset(&ours.sa_mask, signal);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (::sigaction(kSignals[i], nullptr, &gPrevious[i]) != 0) continue;
    if (!(gPrevious[i].sa_flags & SA_SIGINFO) && gPrevious[i].sa_handler == SIG_IGN) continue;
    ::sigaction(kSignals[i], &ours, nullptr);
  }
}

}  // namespace

TRemovedOnSignal::TRemovedOnSignal(const std::string& path) : FSlot(-1) {
  if (path.size() >= kPathBytes) return;
  std::call_once(gInstalled, Install);
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!gSlots[i].state.compare_exchange_strong(expected, kBusy)) continue;
    std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
    gSlots[i].state.store(kHeld);
    FSlot = i;
    return;
  }
}

TRemovedOnSignal::~TRemovedOnSignal() {
  if (FSlot >= 0) gSlots[FSlot].state.store(kFree);
}

}  // namespace tellora
