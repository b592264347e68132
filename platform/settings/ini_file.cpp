#include "ini_file.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "files/regular_file.h"
#include "files/replacing_file.h"
#include "files/utf8.h"

namespace tellora {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlanks = " \t";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Keys and section names as Qt writes them: characters other than letters, digits and a few
// marks as %XX, or %UXXXX beyond one byte.
std::string UnescapeName(std::string_view name) {
  std::string plain;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool wide = name[i] == '%' && i + 1 < name.size() && name[i + 1] == 'U';
    const std::size_t digits = wide ? 4 : 2;
    const std::size_t start = i + (wide ? 2 : 1);
    unsigned value = 0;
    if (name[i] == '%' && start + digits <= name.size() &&
        std::from_chars(name.data() + start, name.data() + start + digits, value, 16).ptr ==
            name.data() + start + digits) {
      AppendUtf8(plain, value);
      i = start + digits - 1;
    } else {
      plain += name[i];
    }
  }
  return plain;
}

// One line of the file, taken apart.
struct TLine {
  enum class TKind { Other, Section, Key } kind = TKind::Other;
  std::string name;   // the section's or the key's
  std::string value;  // a key's, unescaped
};

TLine Parse(std::string_view line) {
  line = Trimmed(line);
  TLine parsed;
  if (line.empty() || line[0] == ';' || line[0] == '#') return parsed;
  if (line[0] == '[') {
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return parsed;
    parsed.kind = TLine::TKind::Section;
    parsed.name = UnescapeName(line.substr(1, close - 1));
    return parsed;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals == 0) return parsed;
  parsed.kind = TLine::TKind::Key;
  parsed.name = UnescapeName(Trimmed(line.substr(0, equals)));
  parsed.value = UnescapeIniValue(line.substr(equals + 1));
  return parsed;
}

// An options file is a few hundred bytes; this leaves room for any that a person writes.
constexpr std::size_t kLargestFileBytes = 1024 * 1024;

// The file's text; empty when there is none. A file that is refused (see regular_file.h) reads
// as none too, unless strict, when the refusal is thrown.
std::string Text(const std::string& path, bool strict) {
  try {
    std::string text = ReadRegularFile(path, kLargestFileBytes);
    // Notepad's "Unicode": read as bytes, none of its keys would be found, and a save would
    // break it.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
      throw EFileRefused(std::make_error_code(std::errc::illegal_byte_sequence),
                         "it is UTF-16 text; the options file is read as UTF-8");
    return text;
  } catch (const EFileRefused& refused) {
    if (strict && refused.Code() != std::errc::no_such_file_or_directory) throw;
    return {};
  }
}

// The file's lines, a byte-order mark and carriage returns left out.
std::vector<std::string> Lines(const std::string& path, bool strict = false) {
  std::string text = Text(path, strict);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::optional<std::string> Find(const std::vector<std::string>& lines, const std::string& section,
                                const std::string& key) {
  std::optional<std::string> found;  // the last of keys given twice, as Qt takes it
  bool inSection = false;
  for (const std::string& line : lines) {
    TLine parsed = Parse(line);
    if (parsed.kind == TLine::TKind::Section) inSection = parsed.name == section;
    if (parsed.kind == TLine::TKind::Key && inSection && parsed.name == key)
      found = std::move(parsed.value);
  }
  return found;
}

// Sets the keys in the lines of the file: each in place where it stands, or at the end of
// the section's last appearance, or in a new section at the end.
void SetKeys(std::vector<std::string>& lines, const std::string& section,
             const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<bool> placed(values.size(), false);
  std::optional<std::size_t> sectionEnd;  // after the last line of the section's last appearance
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TLine parsed = Parse(lines[i]);
    if (parsed.kind == TLine::TKind::Section) inSection = parsed.name == section;
    if (!inSection) continue;
    if (parsed.kind != TLine::TKind::Other || !Trimmed(lines[i]).empty()) sectionEnd = i + 1;
    if (parsed.kind != TLine::TKind::Key) continue;
    for (std::size_t v = 0; v < values.size(); ++v) {
      if (values[v].first != parsed.name) continue;
      lines[i] = values[v].first + "=" + EscapeIniValue(values[v].second);
      placed[v] = true;
    }
  }
  std::vector<std::string> added;
  for (std::size_t v = 0; v < values.size(); ++v) {
    if (!placed[v]) added.push_back(values[v].first + "=" + EscapeIniValue(values[v].second));
  }
  if (added.empty()) return;
  if (!sectionEnd) {
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + section + "]");
    sectionEnd = lines.size();
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), added.begin(),
               added.end());
}

}  // namespace

std::string UnescapeIniValue(std::string_view stored) {
  std::string value;
  bool quoted = false;
  std::size_t kept = 0;  // length of value up to its last character that must stay
  const auto keep = [&](char c) {
    value += c;
    kept = value.size();
  };
  std::size_t i = 0;
  while (i < stored.size() && (stored[i] == ' ' || stored[i] == '\t')) ++i;
  for (; i < stored.size(); ++i) {
    const char c = stored[i];
    if (c == '"') {
      quoted = !quoted;
      kept = value.size();
    } else if (c == ';' && !quoted) {
      break;  // the rest of the line is a comment
    } else if (c == '\\' && i + 1 < stored.size()) {
      const char e = stored[++i];
      static constexpr std::string_view kFrom = "abfnrtv\"'?\\", kTo = "\a\b\f\n\r\t\v\"'?\\";
      if (const std::size_t at = kFrom.find(e); at != std::string_view::npos) {
        keep(kTo[at]);
      } else if (e == 'x' || (e >= '0' && e <= '7')) {
        const bool hex = e == 'x';
        std::size_t start = hex ? i + 1 : i, end = start;
        while (end < stored.size() && (hex ? std::isxdigit(static_cast<unsigned char>(stored[end]))
                                           : stored[end] >= '0' && stored[end] <= '7'))
          ++end;
        unsigned long cp = 0;
        std::from_chars(stored.data() + start, stored.data() + end, cp, hex ? 16 : 8);
        AppendUtf8(value, cp);
        kept = value.size();
        i = end - 1;
      } else {
        keep(e);
      }
    } else if (quoted || (c != ' ' && c != '\t')) {
      keep(c);
    } else {
      value += c;  // a blank between words; trailing ones go
    }
  }
  value.resize(kept);
  if (value.rfind("@@", 0) == 0) return value.substr(1);
  if (value.rfind("@String(", 0) == 0 && value.back() == ')')
    return value.substr(8, value.size() - 9);
  return value;
}

std::string EscapeIniValue(std::string_view value) {
  std::string stored = value.rfind('@', 0) == 0 ? "@" : "";
  bool needsQuotes = !value.empty() && (value.front() == ' ' || value.back() == ' ');
  bool afterHexEscape = false;  // a hex digit right after \xHH would be read as part of it
  for (const char c : value) {
    static constexpr std::string_view kFrom = "\a\b\f\n\r\t\v\"\\", kTo = "abfnrtv\"\\";
    if (c == ';' || c == ',' || c == '=') needsQuotes = true;
    const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    const std::size_t named = kFrom.find(c);
    if (named != std::string_view::npos && c != '\0') {
      stored += '\\';
      stored += kTo[named];
      afterHexEscape = false;
    } else if (control || (afterHexEscape && std::isxdigit(static_cast<unsigned char>(c)))) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%x", static_cast<unsigned char>(c));
      stored += hex;
      afterHexEscape = true;
    } else {
      stored += c;
      afterHexEscape = false;
    }
  }
  return needsQuotes ? "\"" + stored + "\"" : stored;
}

std::string TIniFile::Refusal() const {
  try {
    Text(FPath, true);
  } catch (const EFileRefused& refused) {
    return refused.what();
  }
  return {};
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  return Find(Lines(FPath), section, key).value_or(defaultValue);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key,
                          int defaultValue) const {
  const std::optional<std::string> stored = Find(Lines(FPath), section, key);
  if (!stored) return defaultValue;
  std::string_view text = Trimmed(*stored);
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (!hex && !text.empty() && text[0] == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, hex ? 16 : 10);
  const bool whole = !text.empty() && error == std::errc() && end == text.data() + text.size();
  return whole && !(hex && text[0] == '-') ? value : defaultValue;
}

void TIniFile::WriteStrings(const std::string& section,
                            const std::vector<std::pair<std::string, std::string>>& values) {
  const auto fail = [this](const std::string& reason) {
    throw EIniWriteError("Unable to write to " + FPath + ": " + reason);
  };
  std::error_code ec;
  const fs::path folder = fs::path(FPath).parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec) && !fs::create_directories(folder, ec)) {
    fail("cannot create its folder (" + (ec ? ec.message() : std::string("a file is in the way")) +
         ")");
  }
  // What cannot be read cannot be kept: the file is left as it is.
  std::vector<std::string> lines;
  try {
    lines = Lines(FPath, true);
  } catch (const EFileRefused& refused) {
    fail(refused.what());
  }
  SetKeys(lines, section, values);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";

  TReplacingFile file(FPath, ec);
  if (ec) fail(ec.message());
  if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size()) {
    fail(std::strerror(errno ? errno : EIO));
  }
  if (const std::error_code committed = file.Commit()) fail(committed.message());
}

std::string DefaultIniPath() {
  const char* named = std::getenv("TELLORA_CONFIG");
  if (named != nullptr && *named != '\0') return named;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // The XDG rules ignore a relative folder.
  if (xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.config";
  }
  return base + "/tellora/tellora.ini";
}

}  // namespace tellora
