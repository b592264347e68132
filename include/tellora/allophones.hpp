#pragma once
#if __cplusplus < 202002L
#error \
    "The C++ headers of libtellora need C++20: compile with -std=c++20 (C and older C++ can use the C API of <tellora/tellora.h>)"
#endif
// The 64 allophones of the SP0256-AL2, numbered as on the chip: codes 0 to 4 are the pauses
// PA1 to PA5.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tellora/export.h"

namespace tellora {

inline constexpr int kAllophoneCount = 64;

// The kinds of sound, as the data sheet groups the allophones: the pauses, the vowels, and the
// consonants by manner.
enum class AllophoneClass {
  Pause,
  Vowel,
  Diphthong,
  RColouredVowel,
  Stop,
  Affricate,
  Fricative,
  Aspirate,
  Nasal,
  Liquid,  // RR1, RR2, LL and the syllabic EL
  Glide,   // WW, WH, YY1, YY2
};

struct AllophoneInfo {
  int code;             // 0 to 63
  const char* name;     // the chip's name, also the base name of a voice's sample file: "PA1", "AA"
  const char* token;    // how the phoneme notation writes it: "P1", "AA", "b"
  int durationMs;       // the data sheet's duration
  const char* example;  // a word of the data sheet with the sound, "boy" for OY; "" for a pause
  AllophoneClass kind;
};

// Every allophone, in code order.
TELLORA_API std::span<const AllophoneInfo, kAllophoneCount> Allophones();
// The allophone of a code; code must be 0 to 63.
TELLORA_API const AllophoneInfo& Allophone(int code);
// The code of a name, compared exactly ("AA", not "aa").
TELLORA_API std::optional<int> AllophoneByName(std::string_view name);
// The names closest to a word that names no allophone, letters compared without regard to case,
// in alphabetical order, at most five: those that begin with the word ("hh" gives HH1 and HH2),
// or else those that the fewest letters put in, taken out or changed make of it ("KK4" gives
// KK1, KK2 and KK3).
TELLORA_API std::vector<std::string> NearestAllophoneNames(std::string_view word);

}  // namespace tellora
