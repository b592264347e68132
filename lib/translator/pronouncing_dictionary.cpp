// The pronouncing dictionary: its file held in memory as it is, one word to a line in byte order,
// searched by halves over the bytes; nothing is built from it, so that it loads in the time it
// takes to read it.
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "files/regular_file.h"
#include "tellora/pronunciation.hpp"

namespace tellora {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "cmudict.txt";
// The dictionary is about 3.3 MB; a file many times larger is not it.
constexpr std::size_t kLargestFileBytes = 64u << 20;

// The word of the line at text[start]: up to the first blank.
std::string_view WordAt(std::string_view text, std::size_t start) {
  const std::size_t blank = text.find_first_of(" \n", start);
  return text.substr(start, (blank == std::string_view::npos ? text.size() : blank) - start);
}

std::string_view LineAt(std::string_view text, std::size_t start) {
  const std::size_t end = text.find('\n', start);
  return text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
}

bool IsWordCharacter(char c) { return (c >= 'A' && c <= 'Z') || c == '\''; }

// Every line after the comments is a word of capitals and apostrophes, a blank and phones, and
// the words stand in byte order, each once: else the halving search would miss words. number is
// the number of the line at first.
void CheckEntries(std::string_view text, std::size_t first, std::size_t number) {
  std::string_view previous;
  for (std::size_t at = first; at < text.size(); ++number) {
    const std::string_view line = LineAt(text, at);
    const std::string_view word = WordAt(text, at);
    const bool wellFormed = !word.empty() && word.size() + 1 < line.size() &&
                            std::all_of(word.begin(), word.end(), IsWordCharacter);
    if (!wellFormed)
      throw PronunciationError("line " + std::to_string(number) + " is not a word and its phones");
    if (!(previous < word))
      throw PronunciationError("line " + std::to_string(number) + " is out of order");
    previous = word;
    at += line.size() + 1;
  }
}

// The readings of a line after its word: "W IH1 N D |V W AY1 N D".
DictionaryEntry EntryOf(std::string_view rest) {
  DictionaryEntry entry;
  std::string_view* slot = &entry.usual;
  while (!rest.empty()) {
    const std::size_t bar = rest.find(" |");
    std::string_view part = rest.substr(0, bar);
    *slot = part;
    if (bar == std::string_view::npos || bar + 3 >= rest.size()) break;
    const char context = rest[bar + 2];
    rest.remove_prefix(bar + 3);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    slot = context == 'N' ? &entry.afterNounCue : &entry.afterVerbCue;
  }
  return entry;
}

// The folder of the file that holds this library's code: the program's, or libtellora's. A
// shared library is named by its path; the program is named as it was started, which for one
// found through PATH is its bare name, so the kernel is asked for the program's file.
fs::path LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&InstalledDictionaryPath), &info) == 0 ||
      info.dli_fname == nullptr)
    return {};
  const std::string_view name = info.dli_fname;
  std::error_code ec;
  const fs::path file = name.find('/') == std::string_view::npos
                            ? fs::read_symlink("/proc/self/exe", ec)
                            : fs::canonical(info.dli_fname, ec);
  return ec ? fs::path() : file.parent_path();
}

}  // namespace

PronouncingDictionary::PronouncingDictionary(std::string text) : FText(std::move(text)) {
  if (FText.empty() || FText.front() != '#')
    throw PronunciationError("it is not a pronouncing dictionary (no heading line)");
  if (FText.back() != '\n') FText.push_back('\n');
  std::size_t lineNumber = 1;
  while (FFirstEntry < FText.size() && FText[FFirstEntry] == '#') {
    FFirstEntry = FText.find('\n', FFirstEntry) + 1;
    ++lineNumber;
  }
  CheckEntries(FText, FFirstEntry, lineNumber);
}

std::shared_ptr<const PronouncingDictionary> PronouncingDictionary::Load(const std::string& path) {
  std::string text;
  try {
    text = ReadRegularFile(path, kLargestFileBytes);
  } catch (const EFileRefused& refused) {
    throw PronunciationError("cannot read the pronouncing dictionary " + path + ": " +
                             refused.what());
  }
  try {
    return std::make_shared<const PronouncingDictionary>(std::move(text));
  } catch (const PronunciationError& error) {
    throw PronunciationError("the pronouncing dictionary " + path +
                             " cannot be used: " + error.what());
  }
}

// Loaded once, at the first call that succeeds: one whose load throws leaves it for the next.
std::shared_ptr<const PronouncingDictionary> PronouncingDictionary::Installed() {
  static const std::shared_ptr<const PronouncingDictionary> loaded =
      Load(InstalledDictionaryPath());
  return loaded;
}

std::optional<DictionaryEntry> PronouncingDictionary::Find(std::string_view word) const {
  const std::string_view text = FText;
  // Halves the span of lines [low, high): both are starts of lines, or the end.
  std::size_t low = FFirstEntry, high = text.size();
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    while (middle > low && text[middle - 1] != '\n') --middle;
    const std::string_view entry = WordAt(text, middle);
    if (entry == word) {
      const std::string_view line = LineAt(text, middle);
      return EntryOf(line.substr(entry.size() + 1));
    }
    if (entry < word) {
      low = middle + LineAt(text, middle).size() + 1;
    } else {
      high = middle;
    }
  }
  return std::nullopt;
}

std::string InstalledDictionaryPath() {
  std::error_code ec;
  const fs::path folder = LibraryFolder();
  if (!folder.empty()) {
    // A build tree holds programs and libraries a few folders down (cli/, lib/, tests/cli/).
    fs::path above = folder;
    for (int level = 0; level < 3 && above.has_relative_path(); ++level) {
      above = above.parent_path();
      if (fs::exists(above / "CMakeCache.txt", ec)) return above / "dictionary" / kFileName;
    }
    const fs::path beside = folder.parent_path() / "share" / "tellora" / kFileName;
    if (fs::exists(beside, ec)) return beside;
  }
  return std::string(TELLORA_DATA_DIR "/") + kFileName;
}

}  // namespace tellora
