#pragma once
// Unfinished files that must not outlive the program: while one is registered, SIGINT, SIGTERM,
// SIGHUP and SIGXFSZ remove it before the program goes on as the signal would have made it go on
// (ended, or handled by the handler that was there before). A signal that is ignored stays
// ignored. The handlers are put in place when the first file is registered.

#include <string>

namespace tellora {

class TRemovedOnSignal {
 public:
  // A path too long to keep is not registered; it is still removed on every other way out.
  explicit TRemovedOnSignal(const std::string& path);
  ~TRemovedOnSignal();
  TRemovedOnSignal(const TRemovedOnSignal&) = delete;
  TRemovedOnSignal& operator=(const TRemovedOnSignal&) = delete;

 private:
  int FSlot;  // -1 when the path is not registered
};

}  // namespace tellora
