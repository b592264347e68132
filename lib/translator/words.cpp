// Words: gathered upper-cased between blanks, then said as the user gives them, read by the
// dictionary or the rules, named letter by letter, or replaced when they are one of four titles
// followed by a full stop.
#include <algorithm>
#include <cstring>

#include "translator/char_class.h"
#include "translator/phone_mapping.h"
#include "translator/translator_impl.h"

namespace tellora {

namespace {

// Longest piece of a word handed to the rules at once; a longer word goes on in further pieces.
constexpr int kWordChunkLength = 126;

bool IsWordChar(std::int32_t ch) { return IsLetter(ch) || ch == '\''; }

struct TTitle {
  const char* word;    // framed, as gathered
  const char* spoken;  // framed, for the rules; nullptr: named letter by letter
};

// clang-format off
const TTitle kTitles[] = {
    {" DR ",  " DOCTOR "},
    {" MR ",  " MISTER "},
    {" MRS ", " MISSUS "},
    {" PHD ", nullptr},
};
// The words after which the next word is a noun or an adjective, or a verb, where the dictionary
// has a reading for each: "the wind", "my lead"; "to wind", "they lead". Sorted.
const char* const kNounCues[] = {
    "A", "AN", "ANY", "EACH", "EVERY", "HIS", "ITS", "MY", "NO", "OUR", "SOME", "THE", "THEIR",
    "THESE", "THOSE", "YOUR",
};
const char* const kVerbCues[] = {
    "CAN", "CAN'T", "COULD", "COULDN'T", "DIDN'T", "DOESN'T", "DON'T", "HE", "I", "LET'S",
    "MAY", "MIGHT", "MUST", "PLEASE", "SHALL", "SHE", "SHOULD", "SHOULDN'T", "THEY", "TO", "WE",
    "WILL", "WON'T", "WOULD", "WOULDN'T", "YOU",
};
// clang-format on

template <std::size_t N>
bool IsOneOf(std::string_view word, const char* const (&words)[N]) {
  return std::binary_search(std::begin(words), std::end(words), word,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

// The letters of a framed word, between its blanks.
std::string_view Letters(const char* word) {
  const std::size_t length = std::strlen(word);
  return length < 2 ? std::string_view() : std::string_view(word + 1, length - 2);
}

}  // namespace

Translator::Impl::TCue Translator::Impl::CueOf(std::string_view letters) {
  return IsOneOf(letters, kNounCues)   ? TCue::Noun
         : IsOneOf(letters, kVerbCues) ? TCue::Verb
                                       : TCue::None;
}

void Translator::Impl::ReadWord() {
  // A leading blank, the characters of one piece, a closing blank and the NUL.
  char word[kWordChunkLength + 3];
  FWordStart = true;
  word[0] = ' ';
  word[1] = static_cast<char>(ToUpperCase(FWindow[0]));
  int next = 2;
  bool inPieces = false;  // a word too long for one piece is read by the rules alone
  NextChar();
  while (IsWordChar(FWindow[0])) {
    word[next++] = static_cast<char>(ToUpperCase(FWindow[0]));
    if (next == kWordChunkLength + 1) {
      word[next] = ' ';
      word[next + 1] = '\0';
      WordToNotation(word);
      next = 1;  // the leading blank stays for the next piece
      inPieces = true;
    }
    NextChar();
  }
  word[next] = ' ';
  word[next + 1] = '\0';

  const TCue cue = FCue;
  FCue = FDictionary ? CueOf(Letters(word)) : TCue::None;  // only the dictionary reads it
  if (IsDigit(FWindow[0])) {
    SpellWord(word);  // "MP3": the letters are named, the number follows
    FCue = TCue::None;
    return;
  }
  const bool oneLetter = next == 2;
  if (!inPieces && SayUserWord(word)) {
  } else if (oneLetter && word[1] != 'I' && word[1] != 'A') {
    SpellChar(word[1]);
  } else if (FWindow[0] == '.' && ExpandTitle(word, inPieces ? TCue::None : cue)) {
  } else if (inPieces) {
    WordToNotation(word);
  } else {
    Pronounce(word, cue);
  }
  // "X-RAY", "WELL-KNOWN": a hyphen joining two words is not a pause.
  if (FWindow[0] == '-' && IsLetter(FWindow[1])) NextChar();
}

bool Translator::Impl::ExpandTitle(const char* word, TCue cue) {
  for (const TTitle& title : kTitles) {
    if (std::strcmp(word, title.word) != 0) continue;
    if (title.spoken != nullptr) {
      Pronounce(title.spoken, cue);
    } else {
      SpellWord(title.word);
    }
    NextChar();  // the full stop belongs to the abbreviation
    return true;
  }
  return false;
}

void Translator::Impl::Pronounce(const char* word, TCue cue) {
  const std::string_view letters = Letters(word);
  if (FDictionary) {
    if (const std::optional<DictionaryEntry> entry = FindInDictionary(letters)) {
      std::string_view phones = entry->usual;
      if (cue == TCue::Noun && !entry->afterNounCue.empty()) phones = entry->afterNounCue;
      if (cue == TCue::Verb && !entry->afterVerbCue.empty()) phones = entry->afterVerbCue;
      TraceSource(word, "dictionary", phones);
      SayPhones(phones);
      EndWord(word);
      return;
    }
  }
  TraceSource(word, "letter rules", {});
  WordToNotation(word);
}

std::optional<DictionaryEntry> Translator::Impl::FindInDictionary(std::string_view letters) {
  if (FWordCacheOn) {
    if (const TDictionaryWord* kept = FDictionaryCache.Find(letters)) {
      return kept->found ? std::optional(kept->entry) : std::nullopt;
    }
  }
  const std::optional<DictionaryEntry> entry = FDictionary->Find(letters);
  if (FWordCacheOn)
    FDictionaryCache.Keep(letters, {entry.has_value(), entry.value_or(DictionaryEntry{})});
  return entry;
}

bool Translator::Impl::SayUserWord(const char* word) {
  if (!FUserWords) return false;
  const UserWord* entry = FUserWords->Find(Letters(word));
  if (entry == nullptr) return false;
  TraceSource(word, "user word", entry->origin);
  for (const Code& code : entry->codes) AppendCode(code.allophone);
  EndWord(word);
  return true;
}

void Translator::Impl::SayPhones(std::string_view phones) {
  TMappedCode codes[kMostMappedCodes];
  const std::size_t count = MapPhones(phones, codes);
  for (std::size_t i = 0; i < count; ++i) AppendCode(codes[i].allophone, codes[i].stress);
}

void Translator::Impl::EndWord(const char* word) {
  MatchRuleList(word, static_cast<int>(std::strlen(word)) - 1, kPunctuationRules);
}

void Translator::Impl::TraceSource(const char* word, const char* source, std::string_view detail) {
  if (!FRuleTrace) return;
  const std::string_view letters = Letters(word);
  if (detail.empty()) {
    Report(*FSink, DiagnosticKind::WordSource, "%.*s: %s", static_cast<int>(letters.size()),
           letters.data(), source);
  } else {
    Report(*FSink, DiagnosticKind::WordSource, "%.*s: %s, %.*s", static_cast<int>(letters.size()),
           letters.data(), source, static_cast<int>(detail.size()), detail.data());
  }
}

void Translator::Impl::SpellWord(const char* word) {
  for (const char* c = word + 1; *c != ' ' && *c != '\0'; ++c) SpellChar(*c);
}

}  // namespace tellora
