#pragma once
// The words in which numbers, money and ordinals are said, in phoneme notation.

#include <cstdint>

namespace tellora {

extern const char* const kCardinalWords[20];    // zero to nineteen
extern const char* const kTensWords[8];         // twenty to ninety, indexed tens - 2
extern const char* const kOrdinalWords[20];     // zeroth to nineteenth
extern const char* const kOrdinalTensWords[8];  // twentieth to ninetieth, indexed tens - 2

// Billion, million and thousand, largest first, each with the form that ends an ordinal.
struct TNumberScale {
  std::int32_t size;
  const char* word;
  const char* ordinalWord;
};
extern const TNumberScale kNumberScales[3];

// The suffix that makes a number an ordinal, indexed by its last digit ("TH", "ST", ...).
extern const char* const kOrdinalSuffixes[10];

extern const char kCardinalMinusWord[];
extern const char kOrdinalMinusWord[];
extern const char kInfinityWord[];
extern const char kHundredWord[];
extern const char kHundredthWord[];
extern const char kNumberAndWord[];  // one thousand AND five
extern const char kPointWord[];
extern const char kDollarWord[];
extern const char kDollarsWord[];
extern const char kMoneyAndWord[];  // one dollar AND five cents
extern const char kCentWord[];
extern const char kCentsWord[];

}  // namespace tellora
