#pragma once
// The options file, an INI file read and written through QSettings. It is opened for each
// access and released at once. A write replaces the whole file in one rename, so a crash
// leaves either the old file or the new one, never half of one.

#include <QString>
#include <utility>
#include <vector>

namespace tellora {

// A file that could not be written: "Unable to write to <path>: <reason>".
struct EIniWriteError {
  QString Message;
};

class TIniFile {
 public:
  explicit TIniFile(QString path) : FPath(std::move(path)) {}

  const QString& Path() const { return FPath; }

  // A key present with an empty value reads as "", not as the default.
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  // Decimal, or hexadecimal after "0x"; a missing key or a text that is no number gives the default.
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;

  // Sets the keys of one section, creating file, folder and section when missing.
  // Either all of them reach the file or, with EIniWriteError thrown, none.
  void WriteStrings(const QString& section, const std::vector<std::pair<QString, QString>>& values);

 private:
  QString FPath;
};

// The options file: the file named by TELLORA_CONFIG, else tellora/tellora.ini in
// XDG_CONFIG_HOME, else in ~/.config.
QString DefaultIniPath();

}  // namespace tellora
