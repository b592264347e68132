/*
 * Joins parallel arrays, the notation table and a list of durations into one inventory of 64
 * allophones, and finds entries in it by code or by name. The inventory is built once, on the
 * first call of Allophones(), and the lookups by code and by exact name read it. The lookup
 * without regard to case and the search for near names go over kAllophoneNames itself. An entry's
 * place in each array is its code, so an entry moved in one array must move in the others too.
 */
#include "speech/allophones.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "files/ascii.h"
#include "speech/names.h"
#include "translator/notation.h"

namespace tellora {

// clang-format off
const char* const kAllophoneNames[kAllophoneCount] = {
    "PA1", "PA2", "PA3", "PA4", "PA5", "OY",  "AY",  "EH",   // 0 to 7
    "KK3", "PP",  "JH",  "NN1", "IH",  "TT2", "RR1", "AX",   // 8 to 15
    "MM",  "TT1", "DH1", "IY",  "EY",  "DD1", "UW1", "AO",   // 16 to 23
    "AA",  "YY2", "AE",  "HH1", "BB1", "TH",  "UH",  "UW2",  // 24 to 31
    "AW",  "DD2", "GG3", "VV",  "GG1", "SH",  "ZH",  "RR2",  // 32 to 39
    "FF",  "KK2", "KK1", "ZZ",  "NG",  "LL",  "WW",  "XR",   // 40 to 47
    "WH",  "YY1", "CH",  "ER1", "ER2", "OW",  "DH2", "SS",   // 48 to 55
    "NN2", "HH2", "OR",  "AR",  "YR",  "GG2", "EL",  "BB2",  // 56 to 63
};
// clang-format on

namespace {

// A word of the data sheet with each sound. Where its address table gives one word to two
// allophones ("sky" for AY and KK2), the second takes a word of the data sheet's usage table.
// clang-format off
const char* const kExampleWords[kAllophoneCount] = {
    "",      "",      "",       "",       "",      "boy",   "sky",      "end",       // 0 to 7
    "comb",  "pow",   "dodge",  "earn",   "sit",   "to",    "rural",    "succeed",   // 8 to 15
    "milk",  "part",  "they",   "see",    "beige", "could", "computer", "aught",     // 16 to 23
    "hot",   "yes",   "hat",    "he",     "rib",   "thin",  "book",     "two",       // 24 to 31
    "out",   "do",    "wig",    "vest",   "got",   "ship",  "azure",    "brain",     // 32 to 39
    "food",  "speak", "can't",  "zoo",    "anchor", "lake", "wool",     "repair",    // 40 to 47
    "whig",  "cute",  "church", "letter", "fir",   "beau",  "bathe",    "snake",     // 48 to 55
    "no",    "hoe",   "store",  "alarm",  "clear", "guest", "saddle",   "business",  // 56 to 63
};
// clang-format on

using enum AllophoneClass;

// clang-format off
const AllophoneClass kAllophoneClasses[kAllophoneCount] = {
    Pause,     Pause,     Pause,          Pause,          Pause,          Diphthong, Diphthong, Vowel,           // 0 to 7
    Stop,      Stop,      Affricate,      Nasal,          Vowel,          Stop,      Liquid,    Vowel,           // 8 to 15
    Nasal,     Stop,      Fricative,      Vowel,          Diphthong,      Stop,      Vowel,     Vowel,           // 16 to 23
    Vowel,     Glide,     Vowel,          Aspirate,       Stop,           Fricative, Vowel,     Vowel,           // 24 to 31
    Diphthong, Stop,      Stop,           Fricative,      Stop,           Fricative, Fricative, Liquid,          // 32 to 39
    Fricative, Stop,      Stop,           Fricative,      Nasal,          Liquid,    Glide,     RColouredVowel,  // 40 to 47
    Glide,     Glide,     Affricate,      RColouredVowel, RColouredVowel, Diphthong, Fricative, Fricative,       // 48 to 55
    Nasal,     Aspirate,  RColouredVowel, RColouredVowel, RColouredVowel, Stop,      Liquid,    Stop,            // 56 to 63
};
// clang-format on

struct TDuration {
  // Must be 0 to 63: BuildInventory uses it as an index and does not check it.
  int code;
  int ms;
};

// clang-format off
constexpr TDuration kDataSheetDurations[] = {
#include "allophone_durations.inc"
};
// clang-format on

// The first token of the notation table that names code.
const char* TokenOf(int code) {
  for (const TNotationEntry& entry : kNotationTable)
    if (entry.code == code) return entry.token;
  // A code the table does not name gets an empty string, not a null pointer.
  return "";
}

std::array<AllophoneInfo, kAllophoneCount> BuildInventory() {
  std::array<AllophoneInfo, kAllophoneCount> inventory{};
  // The durations stay 0 here and are filled in by the second loop, so a code that the duration
  // list leaves out keeps 0. Where the list names a code twice, the later entry wins.
  for (int code = 0; code < kAllophoneCount; ++code)
    inventory[code] = {code, kAllophoneNames[code], TokenOf(code),
                       0,    kExampleWords[code],   kAllophoneClasses[code]};
  for (const TDuration& duration : kDataSheetDurations)
    inventory[duration.code].durationMs = duration.ms;
  return inventory;
}

}  // namespace

std::span<const AllophoneInfo, kAllophoneCount> Allophones() {
  // A local static is built by the first caller while other threads wait, and the span returned
  // refers to it, so callers may keep the span or references into it.
  static const std::array<AllophoneInfo, kAllophoneCount> inventory = BuildInventory();
  return inventory;
}

const AllophoneInfo& Allophone(int code) {
  // Indexing a span checks nothing, so -1 or 64 has to be turned away before the lookup.
  if (code < 0 || code >= kAllophoneCount)
    throw std::out_of_range("allophone code " + std::to_string(code) + " is not 0 to 63");
  return Allophones()[code];
}

// Compares the exact letters: "AA" gives 24 and "aa" gives nothing. AllophoneByNameIgnoringCase
// takes both.
std::optional<int> AllophoneByName(std::string_view name) {
  const auto inventory = Allophones();
  const auto found = std::find_if(inventory.begin(), inventory.end(),
                                  [name](const AllophoneInfo& a) { return name == a.name; });
  if (found == inventory.end()) return std::nullopt;
  return found->code;
}

std::optional<int> AllophoneByNameIgnoringCase(std::string_view name) {
  for (int code = 0; code < kAllophoneCount; ++code)
    if (EqualIgnoringCase(name, kAllophoneNames[code])) return code;
  return std::nullopt;
}

void CheckAllophoneCodes(std::span<const Code> codes) {
  const auto bad = std::find_if(codes.begin(), codes.end(),
                                [](const Code& code) { return code.allophone >= kAllophoneCount; });
  if (bad == codes.end()) return;
  throw std::out_of_range("allophone code " + std::to_string(bad->allophone) + " at index " +
                          std::to_string(bad - codes.begin()) + " is not 0 to 63");
}

// One pass keeps all the names that tie for the smallest distance, so "HH" gives both HH1 and HH2.
// An empty word begins no name, so the shortest names tie and the result is AA, AE, AO, AR and AW.
std::vector<std::string> NearestAllophoneNames(std::string_view word) {
  constexpr std::size_t kMostNames = 5;
  // A name that begins with the word ("HH" for HH1) is nearer than any other.
  const auto distanceTo = [word](std::string_view name) {
    const bool begins = !word.empty() && word.size() < name.size() &&
                        EqualIgnoringCase(word, name.substr(0, word.size()));
    // The 1 added keeps 0 for names that begin with the word; a name equal to the word gets 1.
    return begins ? 0 : EditDistance(word, name) + 1;
  };
  std::size_t nearest = SIZE_MAX;
  std::vector<std::string> names;
  for (const char* name : kAllophoneNames) {
    const std::size_t distance = distanceTo(name);
    // A nearer name throws out the ties gathered so far, then passes the test below as well, since
    // nearest is now its own distance.
    if (distance < nearest) {
      nearest = distance;
      names.clear();
    }
    if (distance == nearest) names.emplace_back(name);
  }
  // Sorted before the cut, so that the five kept are the first by alphabet, not those with the
  // lowest codes.
  std::sort(names.begin(), names.end());
  if (names.size() > kMostNames) names.resize(kMostNames);
  return names;
}

}  // namespace tellora
