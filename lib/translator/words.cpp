// Words: gathered upper-cased between blanks, then read by the rules, named letter by letter, or
// replaced when they are one of four titles followed by a full stop.
#include <cstring>

#include "translator/char_class.h"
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
// clang-format on

}  // namespace

void Translator::Impl::ReadWord() {
  // A leading blank, the characters of one piece, a closing blank and the NUL.
  char word[kWordChunkLength + 3];
  FWordStart = true;
  word[0] = ' ';
  word[1] = static_cast<char>(ToUpperCase(FWindow[0]));
  int next = 2;
  NextChar();
  while (IsWordChar(FWindow[0])) {
    word[next++] = static_cast<char>(ToUpperCase(FWindow[0]));
    if (next == kWordChunkLength + 1) {
      word[next] = ' ';
      word[next + 1] = '\0';
      WordToNotation(word);
      next = 1;  // the leading blank stays for the next piece
    }
    NextChar();
  }
  word[next] = ' ';
  word[next + 1] = '\0';

  if (IsDigit(FWindow[0])) {
    SpellWord(word);  // "MP3": the letters are named, the number follows
    return;
  }
  const bool oneLetter = next == 2;
  if (oneLetter && word[1] != 'I' && word[1] != 'A') {
    SpellChar(word[1]);
  } else if (FWindow[0] == '.') {
    ExpandTitle(word);
  } else {
    WordToNotation(word);
  }
  // "X-RAY", "WELL-KNOWN": a hyphen joining two words is not a pause.
  if (FWindow[0] == '-' && IsLetter(FWindow[1])) NextChar();
}

void Translator::Impl::ExpandTitle(const char* word) {
  for (const TTitle& title : kTitles) {
    if (std::strcmp(word, title.word) != 0) continue;
    if (title.spoken != nullptr) {
      WordToNotation(title.spoken);
    } else {
      SpellWord(title.word);
    }
    NextChar();  // the full stop belongs to the abbreviation
    return;
  }
  WordToNotation(word);
}

void Translator::Impl::SpellWord(const char* word) {
  for (const char* c = word + 1; *c != ' ' && *c != '\0'; ++c) SpellChar(*c);
}

}  // namespace tellora
