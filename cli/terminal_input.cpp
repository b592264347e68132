/*
 * Refills a stream buffer straight from a descriptor; when a read returns no bytes, it polls the
 * descriptor to separate a hang-up, thrown as EIO, from an ordinary end of input.
 */
#include "terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ios>
#include <system_error>

#include "files/eintr.h"

namespace tellora::cli {

namespace {

[[noreturn]] void Fail(int error) {
  errno = error;
  throw std::ios_base::failure("cannot read the terminal",
                               std::error_code(error, std::generic_category()));
}

bool HungUp(int fd) {
  // A zero timeout makes poll report the present state without waiting. POLLHUP can appear in
  // revents although only POLLIN is requested.
  pollfd watched{fd, POLLIN, 0};
  return RetryOnInterrupt([&] { return ::poll(&watched, 1, 0); }) == 1 &&
         (watched.revents & POLLHUP) != 0;
}

}  // namespace

TTerminalInput::int_type TTerminalInput::underflow() {
  const ssize_t got = RetryOnInterrupt([&] { return ::read(FFd, FBuffer, sizeof FBuffer); });
  if (got < 0) Fail(errno);
  if (got == 0) {
    if (HungUp(FFd)) Fail(EIO);
    return traits_type::eof();
  }
  setg(FBuffer, FBuffer, FBuffer + got);
  return traits_type::to_int_type(FBuffer[0]);
}

}  // namespace tellora::cli
