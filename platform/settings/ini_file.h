#pragma once
// The options file, an INI file. It reads every file that earlier versions wrote through Qt's
// INI format (sections in brackets, key=value, values quoted and escaped as Qt writes them). It
// is opened for each access and released at once; a write replaces the whole file in one
// rename, so a crash leaves either the old file or the new one, never half of one. Lines and
// sections it does not touch are kept as they were.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tellora {

// A file that could not be written: "Unable to write to <path>: <reason>".
class EIniWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TIniFile {
 public:
  explicit TIniFile(std::string path) : FPath(std::move(path)) {}

  const std::string& Path() const { return FPath; }

  // Why the file cannot be read ("it is a FIFO, not a regular file"), or "" when it can or
  // when there is none. Only a regular file of at most 1 MiB is read.
  std::string Refusal() const;

  // A key present with an empty value reads as "", not as the default. A file that cannot be
  // read reads as an empty one.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // Decimal, or hexadecimal after "0x"; a missing key or a text that is no number gives the
  // default.
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;

  // Sets the keys of one section, creating file, folder and section when missing.
  // Either all of them reach the file or, with EIniWriteError thrown, none. A file that cannot
  // be read is not written either.
  void WriteStrings(const std::string& section,
                    const std::vector<std::pair<std::string, std::string>>& values);

 private:
  std::string FPath;
};

// The options file: the file named by TELLORA_CONFIG, else tellora/tellora.ini in
// XDG_CONFIG_HOME, else in ~/.config.
std::string DefaultIniPath();

// A value as the file holds it, and back.
std::string UnescapeIniValue(std::string_view stored);
std::string EscapeIniValue(std::string_view value);

}  // namespace tellora
