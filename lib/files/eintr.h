#pragma once
// The one place that repeats system calls a signal interrupted.

#include <cerrno>

namespace tellora {

// Makes call again while it fails with EINTR: a signal came before it had done anything. Not for
// close, which Linux completes even then; closing again could hit a descriptor opened meanwhile.
template <typename Call>
auto RetryOnInterrupt(Call call) -> decltype(call()) {
  decltype(call()) result;
  do result = call();
  while (result == -1 && errno == EINTR);
  return result;
}

}  // namespace tellora
