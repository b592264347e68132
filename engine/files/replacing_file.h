#pragma once
// The one atomic file writer: a file written beside its target under a temporary name, which
// takes the target's place only once it is complete. The target is never left half written, a
// failure leaves it as it was, and a target that is replaced keeps its permissions.

#include <cstdio>
#include <string>
#include <system_error>

namespace tellora {

class TReplacingFile {
 public:
  // Creates the temporary file in the target's folder; ec tells why that failed.
  TReplacingFile(std::string targetPath, std::error_code& ec);
  // Removes the temporary file unless it was committed.
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  std::FILE* Stream() const { return FStream; }
  // Writes out, closes and renames the file over the target.
  std::error_code Commit();

 private:
  std::string FTargetPath;
  std::string FTempPath;
  std::FILE* FStream = nullptr;
};

}  // namespace tellora
