#pragma once
// The one atomic file writer. A regular file (or a new one) is written beside its target under a
// temporary name, which takes the target's place only once it is complete: the target is never
// left half written, a failure leaves it as it was, the temporary file goes on every failure and
// on the signals that end a program (see removed_on_signal.h; SIGKILL, which no program can
// catch, leaves it behind), and a file that is replaced keeps its permissions and, where the
// system allows, its owner. A file the user may not write is refused (EACCES), as the shell's >
// refuses it. A symbolic link is followed and the file it leads to is replaced; a file of several
// hard links gets the complete new contents copied into it, so that all its names keep them (the
// one case that is not atomic: a failure while copying can leave such a file incomplete).
// Anything else at the target's path (a device, a FIFO) cannot be replaced and is written straight.

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "files/removed_on_signal.h"

namespace tellora {

class TReplacingFile {
 public:
  // Creates the temporary file in the target's folder, or opens the device; ec tells why that
  // failed.
  TReplacingFile(std::string targetPath, std::error_code& ec);
  // Removes the temporary file unless it was committed.
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  std::FILE* Stream() const { return FStream; }
  // Whether the stream can go back to its start to mend what it wrote first: true for a file,
  // false for a pipe or a terminal.
  bool Seekable() const;
  // Writes out and closes the file, and puts the temporary file in the target's place.
  std::error_code Commit();

 private:
  std::string FTargetPath;  // symbolic links followed
  std::string FTempPath;    // empty when writing straight to the target
  std::FILE* FStream = nullptr;
  std::unique_ptr<TRemovedOnSignal> FRemovedOnSignal;

  std::error_code OpenTemporary();
  std::error_code OpenStraight();
  std::error_code PutInPlace();
};

}  // namespace tellora
