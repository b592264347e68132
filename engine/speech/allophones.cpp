/*
 * Joins the allophone names, the notation tokens and a table of durations into one inventory whose
 * index is the allophone code. The inventory is built on the first call of Allophones() and shared
 * by every later lookup. Lookup by code is a checked index into it, lookup by name a linear
 * search.
 */
#include "speech/allophones.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "speech/notation.h"

namespace tellora {

// Position is the code, so reordering entries renumbers them: "PA1" is 0 and "SS" is 55.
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

namespace {

struct TDuration {
  int code;
  int ms;
};

constexpr TDuration kDataSheetDurations[] = {
#include "allophone_durations.inc"
};

// The first token of the notation table that names code.
const char* TokenOf(int code) {
  for (const TNotationEntry& entry : kNotationTable)
    if (entry.code == code) return entry.token;
  // A code without a token gets an empty string, never a null pointer.
  return "";
}

std::array<AllophoneInfo, kAllophoneCount> BuildInventory() {
  std::array<AllophoneInfo, kAllophoneCount> inventory{};
  for (int code = 0; code < kAllophoneCount; ++code)
    inventory[code] = {code, kAllophoneNames[code], TokenOf(code), 0};
  // The code is used as an index unchecked, so it must be 0 to 63. A code missing from the table
  // keeps 0 ms.
  for (const TDuration& duration : kDataSheetDurations) inventory[duration.code].durationMs = duration.ms;
  return inventory;
}

}  // namespace

std::span<const AllophoneInfo, kAllophoneCount> Allophones() {
  static const std::array<AllophoneInfo, kAllophoneCount> inventory = BuildInventory();
  return inventory;
}

const AllophoneInfo& Allophone(int code) {
  if (code < 0 || code >= kAllophoneCount)
    throw std::out_of_range("allophone code " + std::to_string(code) + " is not 0 to 63");
  return Allophones()[code];
}

std::optional<int> AllophoneByName(std::string_view name) {
  const auto inventory = Allophones();
  // The comparison is exact, case included: "pa1" finds nothing.
  const auto found = std::find_if(inventory.begin(), inventory.end(),
                                  [name](const AllophoneInfo& a) { return name == a.name; });
  if (found == inventory.end()) return std::nullopt;
  return found->code;
}

}  // namespace tellora
