#pragma once
// A serial speech board without the hardware: a pseudo-terminal whose path a program opens as
// its serial port. Every byte written there reaches the board, which hands it on.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "files/file_descriptor.h"

namespace tellora {

class TVirtualBoard {
 public:
  // Opens the pseudo-terminal; when link is not empty, it becomes a symbolic link to the
  // terminal's path (an older link there is replaced; anything else there is refused). Throws
  // std::system_error or std::runtime_error saying why.
  explicit TVirtualBoard(std::string link = {});
  // Removes the link, if it still leads here.
  ~TVirtualBoard();
  TVirtualBoard(const TVirtualBoard&) = delete;
  TVirtualBoard& operator=(const TVirtualBoard&) = delete;

  // The terminal's path, such as /dev/pts/3: the port to send to.
  const std::string& Path() const { return FPath; }

  // Hands the bytes to receive as they come, and calls quiet once when no byte has come for
  // quietMs after some did, until stopFd can be read. Throws std::system_error.
  void Run(int stopFd, const std::function<void(std::span<const std::uint8_t>)>& receive,
           const std::function<void()>& quiet, int quietMs = 500);

 private:
  TFileDescriptor FMaster;
  // The board keeps the terminal open itself, so that it stays set up between senders.
  TFileDescriptor FTerminal;
  std::string FPath;
  std::string FLink;
};

}  // namespace tellora
