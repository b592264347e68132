#include "files/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "files/file_descriptor.h"

namespace tellora {

namespace {

std::error_code LastError() { return {errno ? errno : EIO, std::generic_category()}; }

// As the system follows links when it opens a file.
constexpr int kMostLinksFollowed = 40;

// The path that symbolic links at path lead to; path itself when it is none. A link that leads
// nowhere gives the path it names, where the new file is made.
std::string FollowLinks(std::string path, std::error_code& ec) {
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code readError;
    const std::filesystem::path leadsTo = std::filesystem::read_symlink(path, readError);
    if (readError) {
      ec = readError;
      return path;
    }
    path = (leadsTo.is_absolute() ? leadsTo : std::filesystem::path(path).parent_path() / leadsTo)
               .string();
  }
  ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return path;
}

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

// The system follows the links to a device itself (also those of /proc/self/fd, which name no
// path); those to a file are followed here, to put the new file where the old one is.
TReplacingFile::TReplacingFile(std::string targetPath, std::error_code& ec) {
  ec.clear();
  struct stat target {};
  if (::stat(targetPath.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    FTargetPath = std::move(targetPath);
    ec = OpenStraight();
    return;
  }
  FTargetPath = FollowLinks(std::move(targetPath), ec);
  if (ec) return;
  // A file the user may not write is not replaced, as the shell's > would not write it, even
  // where the folder would let its name be taken.
  if (::faccessat(AT_FDCWD, FTargetPath.c_str(), F_OK, AT_EACCESS) == 0 &&
      ::faccessat(AT_FDCWD, FTargetPath.c_str(), W_OK, AT_EACCESS) != 0) {
    ec = LastError();
    return;
  }
  ec = OpenTemporary();
}

std::error_code TReplacingFile::OpenStraight() {
  TFileDescriptor fd(RetryOnInterrupt(
      [&] { return ::open(FTargetPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); }));
  if (!fd.IsOpen()) return LastError();
  FStream = ::fdopen(fd.Get(), "wb");
  if (FStream == nullptr) return LastError();
  fd.Release();  // the stream owns it now
  return {};
}

std::error_code TReplacingFile::OpenTemporary() {
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string tempPath = TempPathFor(FTargetPath, random);
    // Registered before it exists, so that no signal finds it made and not yet registered.
    auto removedOnSignal = std::make_unique<TRemovedOnSignal>(tempPath);
    // Mode 0666 as for any new file, so that the umask decides, as it would for the target.
    TFileDescriptor fd(RetryOnInterrupt(
        [&] { return ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }));
    if (!fd.IsOpen() && errno == EEXIST) continue;
    if (!fd.IsOpen()) return LastError();
    FTempPath = tempPath;
    FRemovedOnSignal = std::move(removedOnSignal);
    // A file that is replaced keeps its owner where the system allows it (changing the owner
    // clears set-id bits, so it goes first) and its permissions.
    struct stat target {};
    if (::stat(FTargetPath.c_str(), &target) == 0) {
      [[maybe_unused]] const int owned = ::fchown(fd.Get(), target.st_uid, target.st_gid);
      ::fchmod(fd.Get(), target.st_mode & 07777);
    }
    FStream = ::fdopen(fd.Get(), "wb");
    if (FStream == nullptr) return LastError();
    fd.Release();  // the stream owns it now
    return {};
  }
  return std::make_error_code(std::errc::file_exists);
}

TReplacingFile::~TReplacingFile() {
  if (FStream != nullptr) std::fclose(FStream);
  if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
}

bool TReplacingFile::Seekable() const {
  return FStream != nullptr && ::lseek(::fileno(FStream), 0, SEEK_CUR) != -1;
}

std::error_code TReplacingFile::Commit() {
  std::error_code ec;
  errno = 0;
  if (std::fflush(FStream) != 0) ec = LastError();
  // A device or a pipe has nothing to make durable, and some refuse fsync.
  if (!ec && !FTempPath.empty() && ::fsync(::fileno(FStream)) != 0) ec = LastError();
  const int closed = std::fclose(FStream);
  FStream = nullptr;
  if (!ec && closed != 0) ec = LastError();
  if (!ec && !FTempPath.empty()) ec = PutInPlace();
  return ec;
}

// A file of several hard links is one file under several names: the complete new contents are
// copied into it, so that every name keeps it. Any other takes the temporary file's place.
std::error_code TReplacingFile::PutInPlace() {
  struct stat target {};
  if (::stat(FTargetPath.c_str(), &target) != 0 || target.st_nlink < 2) {
    if (::rename(FTempPath.c_str(), FTargetPath.c_str()) != 0) return LastError();
    FTempPath.clear();  // it is the target now
    return {};
  }
  TFileDescriptor from(
      RetryOnInterrupt([&] { return ::open(FTempPath.c_str(), O_RDONLY | O_CLOEXEC); }));
  TFileDescriptor to(RetryOnInterrupt(
      [&] { return ::open(FTargetPath.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC); }));
  if (!from.IsOpen() || !to.IsOpen()) return LastError();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = RetryOnInterrupt([&] { return ::read(from.Get(), buffer, sizeof buffer); });
    if (got < 0) return LastError();
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = RetryOnInterrupt(
          [&] { return ::write(to.Get(), buffer + done, static_cast<std::size_t>(got - done)); });
      if (put < 0) return LastError();
      done += put;
    }
  }
  if (::fsync(to.Get()) != 0) return LastError();
  return {};  // the destructor removes the temporary file
}

}  // namespace tellora
