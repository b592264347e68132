#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>

namespace tellora {

namespace {

QString KeyPath(const QString& section, const QString& key) { return section + '/' + key; }

}  // namespace

// QSettings keeps every file it has read in a cache for the whole process and reads it again
// only when its size or its time to the millisecond has changed, so a change of "1" to "0"
// could go unseen. It therefore reads a private copy of the file, which no cache knows.
QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
  QFile file(FPath);
  if (!file.open(QIODevice::ReadOnly)) return defaultValue;
  QTemporaryFile copy(QDir::tempPath() + "/tellora-ini.XXXXXX");
  if (!copy.open() || copy.write(file.readAll()) == -1 || !copy.flush()) return defaultValue;
  const QSettings ini(copy.fileName(), QSettings::IniFormat);
  return ini.value(KeyPath(section, key), defaultValue).toString();
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  const QString text = ReadString(section, key, QString()).trimmed();
  bool ok = false;
  int value = 0;
  if (text.startsWith("0x", Qt::CaseInsensitive)) value = text.mid(2).toInt(&ok, 16);
  else value = text.toInt(&ok, 10);
  return ok ? value : defaultValue;
}

// The new file is built beside the old one as a copy with the keys set, then renamed over it.
// QSettings works on the copy only, so its cache of the real file never holds values that
// did not reach the disk.
void TIniFile::WriteStrings(const QString& section,
                            const std::vector<std::pair<QString, QString>>& values) {
  const auto fail = [this](const QString& reason) {
    throw EIniWriteError{QString("Unable to write to %1: %2").arg(FPath, reason)};
  };
  const QFileInfo target(FPath);
  if (!QDir().mkpath(target.absolutePath())) fail("cannot create its folder");

  QTemporaryFile copy(target.absoluteFilePath() + ".XXXXXX");
  if (!copy.open()) fail(copy.errorString());
  QFile old(FPath);
  if (old.exists()) {
    if (!old.open(QIODevice::ReadOnly)) fail(old.errorString());
    if (copy.write(old.readAll()) == -1) fail(copy.errorString());
  }
  if (!copy.flush()) fail(copy.errorString());
  copy.close();

  {
    QSettings ini(copy.fileName(), QSettings::IniFormat);
    for (const auto& [key, value] : values) ini.setValue(KeyPath(section, key), value);
    ini.sync();
    // A format error only says the old file had lines it could not read (a byte-order mark, a
    // stray bracket); the new contents are written all the same.
    if (ini.status() == QSettings::AccessError) fail("the new contents could not be saved");
  }
  // QTemporaryFile makes its file readable by the owner only; keep the old file's mode.
  if (old.exists()) QFile::setPermissions(copy.fileName(), old.permissions());
  else QFile::setPermissions(copy.fileName(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadGroup | QFile::ReadOther);
  if (std::rename(QFile::encodeName(copy.fileName()).constData(),
                  QFile::encodeName(FPath).constData()) != 0)
    fail(qt_error_string(errno));
  copy.setAutoRemove(false);
}

QString DefaultIniPath() {
  const QString named = qEnvironmentVariable("TELLORA_CONFIG");
  if (!named.isEmpty()) return named;
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative folder.
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.config";
  return base + "/tellora/tellora.ini";
}

}  // namespace tellora
