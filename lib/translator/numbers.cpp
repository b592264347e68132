// Numbers, dollar amounts and ordinals, said in words from the tables of number_words.cpp.
#include <cstdint>
#include <limits>

#include "translator/char_class.h"
#include "translator/number_words.h"
#include "translator/translator_impl.h"

namespace tellora {

namespace {

// Digit strings of any length wrap modulo 2^32. Unsigned arithmetic makes the wrap defined;
// the conversion to signed is modular since C++20.
std::uint32_t AppendDigit(std::uint32_t value, std::int32_t digit) {
  return value * 10u + static_cast<std::uint32_t>(digit - '0');
}

// 1100 to 1999 are said in hundreds (eleven hundred, nineteen hundred ninety nine).
bool SaidInHundreds(std::int32_t n) { return n >= 1100 && n <= 1999; }

}  // namespace

// The ordinal form differs from the cardinal one only in its minus word and its last word;
// every leading part is cardinal. Recurses once, for the count of a scale (below 1000).
void Translator::Impl::SayNumber(std::int32_t n, bool ordinal) {
  if (n < 0) {
    SayWord(ordinal ? kOrdinalMinusWord : kCardinalMinusWord);
    // -2^31 has no positive counterpart in 32 bits.
    if (n == std::numeric_limits<std::int32_t>::min()) {
      SayWord(kInfinityWord);
      return;
    }
    n = -n;
  }
  for (const TNumberScale& scale : kNumberScales) {
    if (n < scale.size || SaidInHundreds(n)) continue;
    SayNumber(n / scale.size, false);
    n %= scale.size;
    if (n == 0) {
      SayWord(ordinal ? scale.ordinalWord : scale.word);
      return;
    }
    SayWord(scale.word);
    if (n < 100) SayWord(kNumberAndWord);
  }
  if (n >= 100) {
    SayWord(kCardinalWords[n / 100]);
    n %= 100;
    if (n == 0) {
      SayWord(ordinal ? kHundredthWord : kHundredWord);
      return;
    }
    SayWord(kHundredWord);
  }
  if (n >= 20) {
    const int tens = n / 10 - 2;
    n %= 10;
    if (n == 0) {
      SayWord(ordinal ? kOrdinalTensWords[tens] : kTensWords[tens]);
      return;
    }
    SayWord(kTensWords[tens]);
  }
  SayWord(ordinal ? kOrdinalWords[n] : kCardinalWords[n]);
}

void Translator::Impl::ReadNumber() {
  std::uint32_t value = 0;
  std::int32_t lastDigit = '0';
  while (IsDigit(FWindow[0])) {
    lastDigit = FWindow[0];
    value = AppendDigit(value, lastDigit);
    NextChar();
  }
  const auto number = static_cast<std::int32_t>(value);

  // Only the last digit picks the suffix, so 11ST is eleventh and 11TH is not an ordinal.
  const char* suffix = kOrdinalSuffixes[lastDigit - '0'];
  if (ToUpperCase(FWindow[0]) == suffix[0] && ToUpperCase(FWindow[1]) == suffix[1] &&
      !IsLetter(FWindow[2]) && !IsDigit(FWindow[2])) {
    SayNumber(number, true);
    NextChar();
    NextChar();
    return;
  }

  SayNumber(number, false);
  if (FWindow[0] == '.' && IsDigit(FWindow[1])) {
    SayWord(kPointWord);
    NextChar();
    while (IsDigit(FWindow[0])) {
      SpellChar(FWindow[0]);
      NextChar();
    }
  }
  // Letters stuck to a number (5AM, 1.5TH) are named one by one, in their own case.
  while (IsLetter(FWindow[0])) {
    SpellChar(FWindow[0]);
    NextChar();
  }
}

// Letters after an amount are left to the dispatch.
void Translator::Impl::ReadMoney() {
  NextChar();
  // Commas group the digits and are skipped anywhere in the run, also at its end.
  std::uint32_t value = 0;
  while (IsDigit(FWindow[0]) || FWindow[0] == ',') {
    if (FWindow[0] != ',') value = AppendDigit(value, FWindow[0]);
    NextChar();
  }
  const auto dollars = static_cast<std::int32_t>(value);
  SayNumber(dollars, false);
  const char* dollarWord = dollars == 1 ? kDollarWord : kDollarsWord;
  if (FWindow[0] != '.' || !IsDigit(FWindow[1])) {
    SayWord(dollarWord);
    return;
  }
  NextChar();

  // Only exactly two digits are cents; any other count is a decimal fraction of dollars.
  if (!IsDigit(FWindow[1]) || IsDigit(FWindow[2])) {
    SayWord(kPointWord);
    while (IsDigit(FWindow[0])) {
      SpellChar(FWindow[0]);
      NextChar();
    }
    SayWord(kDollarsWord);
    return;
  }
  SayWord(dollarWord);
  const std::int32_t cents = (FWindow[0] - '0') * 10 + (FWindow[1] - '0');
  NextChar();
  NextChar();
  if (cents == 0) return;
  SayWord(kMoneyAndWord);
  SayNumber(cents, false);
  SayWord(cents == 1 ? kCentWord : kCentsWord);
}

}  // namespace tellora
