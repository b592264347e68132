#include "FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

QString WithWavExtension(const QString& name) {
  return name.right(4).toUpper() == QLatin1String(".WAV") ? name : name + QLatin1String(".wav");
}

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Creates a file that did not exist before, in the folder of target, with the permissions that
// the user's umask gives new files. Returns its path, or an empty path with errno set.
std::string CreateSibling(const std::string& target) {
  const QFileInfo info(QString::fromStdString(target));
  const std::string stem = QFile::encodeName(info.absolutePath() + "/." + info.fileName()).toStdString();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = stem + "." + std::to_string(QRandomGenerator::global()->generate()) + ".tmp";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

// Removes the fresh file unless it has become the target.
class TSiblingFile {
 public:
  explicit TSiblingFile(std::string path) : FPath(std::move(path)) {}
  ~TSiblingFile() {
    if (!FPath.empty()) ::unlink(FPath.c_str());
  }
  TSiblingFile(const TSiblingFile&) = delete;
  TSiblingFile& operator=(const TSiblingFile&) = delete;

  const std::string& Path() const { return FPath; }
  void Release() { FPath.clear(); }

 private:
  std::string FPath;
};

}  // namespace

QString ReplaceFile(const QString& target, const std::function<bool(const std::string& path)>& write) {
  const std::string targetPath = QFile::encodeName(target).toStdString();
  const std::string siblingPath = CreateSibling(targetPath);
  if (siblingPath.empty()) {
    return QStringLiteral("Could not save \"%1\": %2.").arg(target, SystemReason(errno));
  }
  TSiblingFile sibling(siblingPath);
  if (!write(sibling.Path())) {
    return QStringLiteral("Could not write the speech to \"%1\". The disk may be full.").arg(target);
  }
  if (std::rename(sibling.Path().c_str(), targetPath.c_str()) != 0) {
    return QStringLiteral("Could not save \"%1\": %2.").arg(target, SystemReason(errno));
  }
  sibling.Release();
  return {};
}
