/*
 * Turns pronunciations written in phoneme notation into allophone codes. The token table is spread
 * at compile time into arrays indexed by character, which LookUpToken reads. AddNotation cuts a
 * string into tokens, looks each one up and passes its code to AppendCode, which stores it with
 * the current word-start and pause state. Unknown tokens and a full code string are reported to
 * the sink, and the work goes on.
 */
#include "translator/notation.h"

#include <array>
#include <cstdint>

#include "translator/char_class.h"
#include "translator/translator_impl.h"

namespace tellora {

// clang-format off
constexpr TNotationEntry kNotationTable[kNotationEntryCount] = {
    // Vowels
    {"IY", 19}, {"IH", 12}, {"EY", 20}, {"EH", 7},  {"AE", 26}, {"AA", 24}, {"AO", 23},
    {"OW", 53}, {"UH", 30}, {"UW", 31}, {"ER", 52}, {"AX", 15}, {"AH", 15}, {"AY", 6},
    {"AW", 32}, {"OY", 5},
    // Consonants
    {"h", 27},  {"p", 9},   {"b", 63},  {"t", 13},  {"d", 33},  {"k", 42},  {"g", 36},
    {"f", 40},  {"v", 35},  {"TH", 29}, {"DH", 54}, {"XR", 47}, {"Y1", 49}, {"R2", 52},
    {"AR", 59}, {"G2", 61}, {"B2", 28},
    {"s", 55},  {"z", 43},  {"SH", 37}, {"ZH", 38}, {"HH", 57}, {"m", 16},  {"n", 11},
    {"NG", 44}, {"l", 45},  {"w", 46},  {"y", 25},  {"r", 51},  {"CH", 50}, {"j", 10},
    {"WH", 48},
    // Pauses
    {"P1", 0},  {"P2", 1},  {"P3", 2},  {"P4", 3},  {"P5", 4},
    // Variants whose tokens do not follow the chip's names
    {"R1", 39}, {"T1", 17}, {"D1", 21}, {"U1", 22}, {"G3", 34}, {"RR", 14}, {"K2", 8},
    {"K1", 41}, {"N2", 56}, {"OR", 58}, {"YR", 60}, {"EL", 62}, {"DT", 18},
};
// clang-format on

namespace {

// Codes by token, for a look-up in constant time: a one-character token by its character,
// a two-character token (its first is an upper-case letter) by both. -1 marks no token.
struct TTokenIndex {
  std::array<std::int8_t, 128> single{};
  std::array<std::array<std::int8_t, 128>, 26> pair{};
};

// The arrays are filled with -1 first because 0 is a real code, that of P1. "IY" then lands in row
// 8 ('I' - 'A'), column 'Y', as 19.
constexpr TTokenIndex BuildTokenIndex() {
  TTokenIndex index;
  for (auto& code : index.single) code = -1;
  for (auto& row : index.pair) {
    for (auto& code : row) code = -1;
  }
  for (const TNotationEntry& entry : kNotationTable) {
    const char* t = entry.token;
    auto& slot = t[1] == '\0' ? index.single[t[0]] : index.pair[t[0] - 'A'][t[1]];
    // Were a token listed twice, its first entry would count.
    if (slot < 0) slot = static_cast<std::int8_t>(entry.code);
  }
  return index;
}

constexpr TTokenIndex kTokenIndex = BuildTokenIndex();

}  // namespace

int LookUpToken(const char* token, int length) {
  // Unsigned, so that a byte above 0x7F fails the range checks instead of becoming a negative
  // index.
  const auto first = static_cast<unsigned char>(token[0]);
  if (length == 1) return first < 128 ? kTokenIndex.single[first] : -1;
  const auto second = static_cast<unsigned char>(token[1]);
  if (first < 'A' || first > 'Z' || second >= 128) return -1;
  return kTokenIndex.pair[first - 'A'][second];
}

void Translator::Impl::AddNotation(const char* notation) {
  const char* p = notation;
  while (*p != '\0') {
    if (*p == ' ') {
      ++p;
      continue;
    }
    // "THrIY " splits into TH, r and IY, giving 29, 51 and 19. An upper-case letter at the very
    // end stands alone, so the terminator is never stepped over.
    const int length = (IsUpperCase(p[0]) && p[1] != '\0') ? 2 : 1;
    const int code = LookUpToken(p, length);
    if (code >= 0) {
      AppendCode(code);
    } else {
      Report(*FSink, DiagnosticKind::UnknownToken,
             "Phoneme \"%.*s\" in string \"%s\" not in allophone table!", length, p, notation);
    }
    p += length;
  }
}

// A full string drops the code, and says so once.
void Translator::Impl::AppendCode(int code, Stress stress) {
  // Taken before Append, so that only the call that first overflows the string reports it.
  const bool wasTruncated = FCodes->Truncated();
  if (FCodes->Append({static_cast<std::uint8_t>(code), FWordStart, FPause, stress})) {
    // Cleared only once a code is stored: the codes after it do not start the word.
    FWordStart = false;
  } else if (!wasTruncated) {
    Report(*FSink, DiagnosticKind::CodeStringFull,
           "Code string full: codes after the first %zu are dropped.", CodeString::kCapacity);
  }
}

}  // namespace tellora
