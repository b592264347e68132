// The user's own words, and the names of the two ways of pronouncing.
#include <algorithm>

#include "files/regular_file.h"
#include "tellora/pronunciation.hpp"
#include "translator/char_class.h"

namespace tellora {

namespace {

// A words file of more than this is no list of a person's words.
constexpr std::size_t kLargestFileBytes = 16u << 20;

// '\r' counts as blank so that lines ending in "\r\n" read the same. The newline does not, because
// Parse splits on it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsWord(std::string_view word) {
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return IsLetter(static_cast<unsigned char>(c)) || c == '\''; });
}

// Words are stored in upper case because ReadWord looks them up by their upper-cased letters.
std::string UpperCase(std::string_view word) {
  std::string upper(word);
  for (char& c : upper) c = static_cast<char>(ToUpperCase(static_cast<unsigned char>(c)));
  return upper;
}

// This must order words as the sort in Parse does, or the binary searches in Add and Find miss
// entries.
bool ByWord(const UserWord& entry, std::string_view word) { return entry.word < word; }

}  // namespace

const char* PronunciationName(Pronunciation pronunciation) {
  return pronunciation == Pronunciation::Dictionary ? "dictionary" : "rules";
}

std::optional<Pronunciation> PronunciationByName(std::string_view name) {
  if (name == "rules") return Pronunciation::Rules;
  if (name == "dictionary") return Pronunciation::Dictionary;
  return std::nullopt;
}

// Bad lines are reported and left out while the good ones still make the list, which comes back
// sorted and without duplicates.
UserWords UserWords::Parse(std::string_view text, const std::string& origin,
                           std::vector<UserWordsProblem>& problems) {
  struct TRead {
    int line;
    UserWord entry;
  };
  std::vector<TRead> read;
  std::vector<UserWordsProblem> found;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // On a last line without a newline, end + 1 would wrap to 0, nothing would be removed and the
    // loop would not finish.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::size_t blank = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, blank);
    const std::string_view codes =
        blank == std::string_view::npos ? std::string_view() : Trimmed(line.substr(blank));
    const auto problem = [&](const std::string& message) {
      found.push_back({number, "\"" + std::string(word) + "\" " + message});
    };
    if (!IsWord(word)) {
      problem("is not a word: a word is letters and apostrophes");
      continue;
    }
    if (codes.empty()) {
      problem("has no allophones after it");
      continue;
    }
    // A line refused here never enters read, so a later valid line for the same word stands and is
    // not reported as a duplicate.
    try {
      read.push_back(
          {number, {UpperCase(word), ParseCodeList(codes), origin + ":" + std::to_string(number)}});
    } catch (const CodeListError& error) {
      problem(std::string("has ") + error.what());
    }
  }
  // Stable, so that equal words stay in file order and the earliest line comes first.
  std::stable_sort(read.begin(), read.end(),
                   [](const TRead& a, const TRead& b) { return a.entry.word < b.entry.word; });
  UserWords words;
  for (std::size_t i = 0; i < read.size(); ++i) {
    // The comparison is with the last kept word, since the entry before this one in read may have
    // been moved from.
    if (i > 0 && read[i].entry.word == words.FWords.back().word) {
      found.push_back({read[i].line, "\"" + read[i].entry.word + "\" is given already on line " +
                                         std::to_string(read[i - 1].line)});
      read[i].line = read[i - 1].line;  // the first one stands
      continue;
    }
    words.FWords.push_back(std::move(read[i].entry));
  }
  // Duplicates were found in word order, after the parsing problems; this puts both kinds in line
  // order.
  std::stable_sort(
      found.begin(), found.end(),
      [](const UserWordsProblem& a, const UserWordsProblem& b) { return a.line < b.line; });
  problems.insert(problems.end(), found.begin(), found.end());
  return words;
}

UserWords UserWords::Read(const std::string& path, std::vector<UserWordsProblem>& problems) {
  std::string text;
  try {
    text = ReadRegularFile(path, kLargestFileBytes);
  } catch (const EFileRefused& refused) {
    throw PronunciationError("cannot read the words file " + path + ": " + refused.what());
  }
  return Parse(text, path, problems);
}

// Words already here win, so the list that takes precedence must be added first. An insertion
// moves entries, so the place is searched afresh for each word.
void UserWords::Add(const UserWords& other) {
  for (const UserWord& entry : other.FWords) {
    const auto at = std::lower_bound(FWords.begin(), FWords.end(), entry.word, ByWord);
    if (at == FWords.end() || at->word != entry.word) FWords.insert(at, entry);
  }
}

// The word must be in upper case. The pointer goes into FWords and must not be used after an Add
// that inserts.
const UserWord* UserWords::Find(std::string_view word) const {
  const auto at = std::lower_bound(FWords.begin(), FWords.end(), word, ByWord);
  return at != FWords.end() && at->word == word ? &*at : nullptr;
}

}  // namespace tellora
