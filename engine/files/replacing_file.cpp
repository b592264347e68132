#include "replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace tellora {

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// "<folder>/.<name>.<6 random letters>": hidden, and in the target's folder so that the final
// rename stays within one file system.
std::string TempPathFor(const std::string& targetPath, std::mt19937& random) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::filesystem::path target(targetPath);
  std::string name = "." + target.filename().string() + ".";
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
  return (target.parent_path() / name).string();
}

}  // namespace

TReplacingFile::TReplacingFile(std::string targetPath, std::error_code& ec)
    : FTargetPath(std::move(targetPath)) {
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string tempPath = TempPathFor(FTargetPath, random);
    // Mode 0666 as for any new file, so that the umask decides, as it would for the target.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    // A file that is replaced keeps its permissions.
    struct stat target {};
    if (::stat(FTargetPath.c_str(), &target) == 0) ::fchmod(fd, target.st_mode & 07777);
    FStream = ::fdopen(fd, "wb");
    if (FStream == nullptr) {
      ec = LastError();
      ::close(fd);
      ::unlink(tempPath.c_str());
      return;
    }
    FTempPath = tempPath;
    ec.clear();
    return;
  }
  ec = LastError();
}

TReplacingFile::~TReplacingFile() {
  if (FStream != nullptr) std::fclose(FStream);
  if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
}

std::error_code TReplacingFile::Commit() {
  std::error_code ec;
  if (std::fflush(FStream) != 0 || ::fsync(::fileno(FStream)) != 0) ec = LastError();
  const int closed = std::fclose(FStream);
  FStream = nullptr;
  if (!ec && closed != 0) ec = LastError();
  if (!ec && ::rename(FTempPath.c_str(), FTargetPath.c_str()) != 0) ec = LastError();
  if (!ec) FTempPath.clear();  // it is the target now
  return ec;
}

}  // namespace tellora
