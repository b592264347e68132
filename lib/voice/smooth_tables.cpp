/*
 * Holds the constant data of the smooth voice and two lookups that lead from an allophone code to
 * the acoustics of its place of articulation. The 64 allophone rows stand in code order, so a code
 * is itself the index, and the place in the row found there is the key into the much shorter locus
 * table. The word and correction tables are keyed by text instead and stay private to this unit;
 * read-only spans at the end publish them. Everything is constant-initialised, so other static
 * initialisers may read it whatever order they run in.
 */
#include "voice/smooth_tables.h"

#include <array>

namespace tellora::voice {

namespace {
using enum TPlace;
}  // namespace

// name, place, min and inherent ms, transition ms, reduced
// clang-format off
constinit const TSmoothAllophone kSmoothAllophones[64] = {
    {"PA1", None, 10, 10, 0, false},           {"PA2", None, 30, 30, 0, false},
    {"PA3", None, 50, 50, 0, false},           {"PA4", None, 100, 100, 0, false},
    {"PA5", None, 200, 200, 0, false},         {"OY", None, 150, 280, 40, false},
    {"AY", None, 150, 250, 40, false},         {"EH", None, 70, 150, 40, false},
    {"KK3", Velar, 60, 80, 100, false},        {"PP", Labial, 50, 90, 80, false},
    {"JH", Postalveolar, 50, 70, 100, false},  {"NN1", Alveolar, 50, 60, 80, false},
    {"IH", None, 40, 135, 40, true},           {"TT2", Alveolar, 50, 75, 80, false},
    {"RR1", Liquid, 30, 80, 75, false},        {"AX", None, 60, 120, 40, true},
    {"MM", Labial, 60, 70, 60, false},         {"TT1", Alveolar, 50, 75, 80, false},
    {"DH1", Dental, 30, 50, 80, false},        {"IY", None, 55, 155, 40, false},
    {"EY", None, 100, 190, 40, false},         {"DD1", Alveolar, 50, 75, 80, false},
    {"UW1", None, 70, 210, 40, true},          {"AO", None, 100, 240, 40, false},
    {"AA", None, 100, 240, 40, false},         {"YY2", Liquid, 40, 80, 70, false},
    {"AE", None, 80, 230, 40, false},          {"HH1", Glottal, 20, 80, 80, false},
    {"BB1", Labial, 60, 85, 60, false},        {"TH", Dental, 60, 90, 80, false},
    {"UH", None, 60, 160, 40, false},          {"UW2", None, 70, 210, 40, false},
    {"AW", None, 100, 260, 40, false},         {"DD2", Alveolar, 50, 75, 80, false},
    {"GG3", Velar, 60, 80, 100, false},        {"VV", Labiodental, 40, 60, 60, false},
    {"GG1", Velar, 60, 80, 100, false},        {"SH", Postalveolar, 80, 105, 100, false},
    {"ZH", Postalveolar, 40, 70, 100, false},  {"RR2", Liquid, 30, 80, 75, false},
    {"FF", Labiodental, 80, 100, 60, false},   {"KK2", Velar, 60, 80, 100, false},
    {"KK1", Velar, 60, 80, 100, false},        {"ZZ", Alveolar, 40, 75, 80, false},
    {"NG", Velar, 60, 95, 100, false},         {"LL", Liquid, 40, 80, 60, false},
    {"WW", Liquid, 60, 80, 70, false},         {"XR", None, 130, 270, 40, false},
    {"WH", Liquid, 60, 70, 70, false},         {"YY1", Liquid, 40, 80, 70, false},
    {"CH", Postalveolar, 50, 70, 100, false},  {"ER1", None, 80, 180, 40, true},
    {"ER2", None, 80, 180, 40, false},         {"OW", None, 80, 220, 40, false},
    {"DH2", Dental, 30, 50, 80, false},        {"SS", Alveolar, 60, 105, 80, false},
    {"NN2", Alveolar, 50, 60, 80, false},      {"HH2", Glottal, 20, 80, 80, false},
    {"OR", None, 130, 240, 40, false},         {"AR", None, 120, 260, 40, false},
    {"YR", None, 100, 230, 40, false},         {"GG2", Velar, 60, 80, 100, false},
    {"EL", Liquid, 110, 260, 60, true},        {"BB2", Labial, 60, 85, 60, false},
};
// clang-format on

// place, F1 locus and reach, F2 locus and reach, F3 locus and reach, burst corner (EST)
// clang-format off
constinit const TPlaceLocus kPlaceLoci[] = {
    {Labial, 250, 0.5, 800, 0.65, 2150, 0.6, 3000},
    {Labiodental, 300, 0.5, 1534, 0.768, 2200, 0.6, 0},  // Jongman: k 0.768, c 356
    {Dental, 300, 0.5, 1870, 0.53, 2600, 0.5, 6000},     // k 0.530, c 879
    {Alveolar, 250, 0.5, 1800, 0.5, 2700, 0.5, 8000},
    {Postalveolar, 280, 0.5, 2150, 0.5, 2750, 0.5, 0},   // k 0.505, c 1065
    {Velar, 250, 0.5, 0, 0.5, 0, 0.5, 5000},             // F2 and F3 follow the vowel
};
// clang-format on

const TPlaceLocus* LocusOf(TPlace place) {
  // Compares the place field and not a position, so the locus rows may be reordered freely. Each
  // place has at most one row; with a second one for the same place, the first would win. The
  // result points into the static table: it stays valid for the whole run and the caller must not
  // free it.
  for (const TPlaceLocus& locus : kPlaceLoci)
    if (locus.place == place) return &locus;
  // None, Liquid and Glottal have no locus row and end up here, so pauses, vowels, glides and both
  // HH codes give null. Callers must test for it before reading a locus.
  return nullptr;
}

// Code must be 0 to 63, because it indexes the table without a check. For example, code 9 is PP,
// which is Labial, and gives 3000; code 13 is TT2, Alveolar, and gives 8000.
double BurstCornerHz(int code) {
  // A negative code would turn into a huge index in this cast. The lookup also relies on row
  // order: inserting or moving an allophone row would give every code after it another sound's
  // place.
  const TPlaceLocus* locus = LocusOf(kSmoothAllophones[static_cast<size_t>(code)].place);
  // Zero has two sources: a place without a locus row, as for HH1 (code 27), and a row whose
  // corner is itself 0, as for the Labiodental FF (code 40) or the Postalveolar JH (code 10). A
  // caller that must tell them apart has to ask LocusOf.
  return locus != nullptr ? locus->burstCornerHz : 0.0;
}

namespace {

// clang-format off
constexpr TNoiseLevel kNoiseLevelTable[] = {
    {"FF", -10.0},
    {"VV", -6.0},
    {"ZZ", -6.0},
    {"ZH", -6.0},
    {"HH1", 9.0},
    {"HH2", 9.0},
};
// clang-format on

// clang-format off
constexpr TVowelGlide kVowelGlideTable[] = {
    {"IY", 0.0, 150.0},
    {"UW2", 150.0, 0.0},
};
// clang-format on

// clang-format off
constexpr TRColouredVowel kRColouredVowelTable[] = {
    {"AE", "AR"},
    {"EY", "XR"},
    {"IY", "YR"},
};
// clang-format on

// clang-format off
constexpr TWeakPrefix kWeakPrefixTable[] = {
    {"compare", "KK3 AO MM"},
    {"explain", "EH KK1 SS"},
    {"remain", "RR1 IY"},
    {"respect", "RR1 IH"},
    {"design", "DD2 IH"},
    {"behind", "BB2 IH"},
    {"without", "WW IH TH"},
};
// clang-format on

// clang-format off
constexpr TFunctionWord kFunctionWordTable[] = {
    {"a", "EH EY"},
    {"an", "AE NN1"},
    {"the", "DH1 IY"},
    {"and", "AE NN1 DD1"},
    {"or", "OR"},
    {"but", "BB2 AX TT2"},
    {"nor", "NN1 ER2"},
    {"of", "AX VV"},
    {"to", "TT2 UW2"},
    {"in", "IH NN1"},
    {"on", "AO NN1"},
    {"at", "AE TT2"},
    {"by", "BB2 AY"},
    {"for", "FF ER2"},
    {"with", "WW IH TH"},
    {"from", "FF RR2 AO MM"},
    {"into", "IH NN1 TT2 UW2"},
    {"onto", "AO NN1 TT2 UW2"},
    {"upon", "AX PP AA NN1"},
    {"as", "AE ZZ"},
    {"than", "DH1 AE NN1"},
    {"is", "IH ZZ"},
    {"are", "AR"},
    {"was", "WW AA ZZ"},
    {"were", "WW ER2"},
    {"be", "BB2 IY"},
    {"been", "BB2 IY NN1"},
    {"am", "AE MM"},
    {"it", "IH TT2"},
    {"its", "IH TT1 SS"},
    {"he", "HH1 IY"},
    {"she", "SH IY"},
    {"we", "WW IY"},
    {"they", "DH1 EY"},
    {"you", "YY2 UW2"},
    {"I", "AO AY"},
    {"me", "MM IY"},
    {"him", "HH1 IH MM"},
    {"her", "HH1 ER2"},
    {"us", "AX SS"},
    {"them", "DH1 EH MM"},
    {"my", "MM AY"},
    {"his", "HH1 IH ZZ"},
    {"our", "AW ER2"},
    {"your", "YY2 OR"},
    {"their", "DH1 XR"},
    {"there", "DH1 XR"},
    {"this", "DH1 IH SS"},
    {"that", "DH1 AE TT2"},
    {"these", "DH1 IY ZZ"},
    {"those", "DH1 OW ZZ"},
    {"do", "DD2 UW2"},
    {"does", "DD2 AX ZZ"},
    {"did", "DD2 IH DD1"},
    {"has", "HH1 AE ZZ"},
    {"have", "HH1 AE VV"},
    {"had", "HH1 AE DD1"},
    {"will", "WW IH LL"},
    {"would", "WW UH DD2"},
    {"can", "KK1 AE NN1"},
    {"could", "KK3 UH DD2"},
    {"shall", "SH AO LL"},
    {"should", "SH UH DD2"},
    {"may", "MM EY"},
    {"might", "MM AY TT2"},
    {"must", "MM AX SS TT2"},
    {"if", "IH FF"},
    {"so", "SS OW"},
    {"then", "DH1 EH NN1"},
    {"which", "WH IH CH"},
    {"who", "HH2 UW2"},
    {"whom", "HH2 UW2 MM"},
    {"whose", "HH2 UW2 ZZ"},
    {"when", "WH EH NN1"},
    {"where", "WH XR"},
    {"while", "WH AY LL"},
    {"what", "WH AX TT2"},
};
// clang-format on

}  // namespace

// The span takes its length from the array, so a new row needs no count changed here. The array
// has static storage, which keeps the view valid throughout the run.
constinit const std::span<const TNoiseLevel> kNoiseLevels = kNoiseLevelTable;
// The two rows mirror each other: IY has its 150 in the second number and UW2 in the first, so
// swapping the columns would exchange the two vowels' movements.
constinit const std::span<const TVowelGlide> kVowelGlides = kVowelGlideTable;
// Both names in a pair are spelled as in kSmoothAllophones, and a renamed allophone must be
// changed here too.
constinit const std::span<const TRColouredVowel> kRColouredVowels = kRColouredVowelTable;
// The second string lists allophone names separated by single spaces. It covers just the start of
// the word: "remain" has RR1 IY but "respect" RR1 IH, so the same spelling "re" needs its own row
// for each word.
constinit const std::span<const TWeakPrefix> kWeakPrefixes = kWeakPrefixTable;
// Here the names spell the whole word. A sequence doesn't identify one word, since "their" and
// "there" are both DH1 XR, and one row can begin another: IH NN1 is "in" but also opens "into", IH
// NN1 TT2 UW2. Only a comparison over the full length keeps those two apart. Keys are lower case
// except "I".
constinit const std::span<const TFunctionWord> kFunctionWords = kFunctionWordTable;

}  // namespace tellora::voice
