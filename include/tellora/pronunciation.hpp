#pragma once
// How the translator pronounces words: by the letter rules, as the chip's translator does, or by
// a pronouncing dictionary first; and the user's own words before either, as the chip's
// translator read its exception words from an external memory before its rules.

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tellora/codes.hpp"
#include "tellora/export.h"

namespace tellora {

enum class Pronunciation {
  Rules,       // the letter rules alone: the chip's codes (the default)
  Dictionary,  // each word the pronouncing dictionary has as it says, the others by the rules
};

// "rules" and "dictionary", as the command's options and the options file write them.
TELLORA_API const char* PronunciationName(Pronunciation pronunciation);
TELLORA_API std::optional<Pronunciation> PronunciationByName(std::string_view name);

// A pronouncing dictionary or a words file that cannot be read at all. The message says why.
class TELLORA_API PronunciationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A word's readings in the dictionary, in CMU phones with each vowel's stress after it
// ("W IH1 N D"): the usual one, and those after a noun's cue ("the", "my") and after a verb's
// ("to", "will", "they") where they differ from it, else empty.
struct DictionaryEntry {
  std::string_view usual;
  std::string_view afterNounCue;
  std::string_view afterVerbCue;
};

// The CMU pronouncing dictionary as Tellora keeps it (dictionary/cmudict.txt in the sources).
// It is held in memory as its file is; looking a word up allocates nothing.
class TELLORA_API PronouncingDictionary {
 public:
  // Throws PronunciationError when the file cannot be read or is no such dictionary.
  static std::shared_ptr<const PronouncingDictionary> Load(const std::string& path);
  // The dictionary that comes with Tellora, at InstalledDictionaryPath(): loaded at the first
  // call, and shared by every later one. Throws PronunciationError when it is not there.
  static std::shared_ptr<const PronouncingDictionary> Installed();

  // The entry of a word in upper case ("WIND", "DON'T").
  std::optional<DictionaryEntry> Find(std::string_view word) const;

  explicit PronouncingDictionary(std::string text);

 private:
  std::string FText;
  std::size_t FFirstEntry = 0;  // where the lines after the comment lines begin
};

// Where the dictionary that comes with Tellora is: dictionary/cmudict.txt in the build tree that
// the running program or libtellora was built in, else share/tellora/cmudict.txt under the
// folder it is installed in, else in the data folder of the installation it was built for.
TELLORA_API std::string InstalledDictionaryPath();

// A problem with one line of a words file, which was skipped: its number (from 1) and what is
// wrong with it.
struct UserWordsProblem {
  int line = 0;
  std::string message;
};

// A word whose pronunciation the user gives, and where: "words.txt:3".
struct UserWord {
  std::string word;  // in upper case
  std::vector<Code> codes;
  std::string origin;
};

// Words whose pronunciation the user gives, one to a line: the word, then its allophones as
// ParseCodeList reads them ("tellora  TT2 EH LL OR AX"); "#" begins a comment, and blank lines
// are skipped. A word is letters and apostrophes, in any case. The translator says a user's word
// as given, with the word-end pause after it, before it asks the dictionary or the rules.
class TELLORA_API UserWords {
 public:
  UserWords() = default;
  // Reads the lines of text; origin names them in problems and in each word's origin ("FILE",
  // giving "FILE:3"). Every line it cannot read is skipped and told in problems.
  static UserWords Parse(std::string_view text, const std::string& origin,
                         std::vector<UserWordsProblem>& problems);
  // Reads the file at path; throws PronunciationError when it cannot be read at all.
  static UserWords Read(const std::string& path, std::vector<UserWordsProblem>& problems);

  // Takes the words of other that this does not have yet.
  void Add(const UserWords& other);
  std::size_t Size() const { return FWords.size(); }
  // The entry of a word in upper case, or null. Allocates nothing.
  const UserWord* Find(std::string_view word) const;

 private:
  std::vector<UserWord> FWords;  // sorted by word
};

}  // namespace tellora
