#pragma once
// The smooth voice's own data: how long each allophone lasts, where in the mouth it is made,
// where its transitions aim, and which words are function words. The acoustic targets themselves
// come from the allophone table (allophones.txt) that both voices share.

#include <span>
#include <string_view>

namespace tellora::voice {

enum class TPlace {
  None,          // vowels, pauses
  Labial,        // p b m
  Labiodental,   // f v
  Dental,        // th dh
  Alveolar,      // t d n s z
  Postalveolar,  // sh zh ch j
  Velar,         // k g ng
  Glottal,       // h: the formants of the next vowel
  Liquid,        // l r w y: targets of their own, approached closely
};

// One allophone as the smooth voice times and joins it.
struct TSmoothAllophone {
  std::string_view name;
  TPlace place;
  // Klatt's duration model (MITalk Table 9-1): the shortest duration and the inherent one, in
  // ms; for stops and affricates the closure alone.
  int minMs, inherentMs;
  // How long the next sound takes to move from the boundary to its own target (MITalk Table
  // C-6 for obstruents and nasals; 40 to 75 ms for vowels, liquids and glides).
  int transitionMs;
  bool
      reduced;  // a vowel that is seldom stressed: schwa, the r- and l-vowels, lax i, the u of /ju/
};

// The 64 allophones in code order.
extern const TSmoothAllophone kSmoothAllophones[64];

// Where a consonant's transitions aim, per place: the formants at the consonant (the locus)
// and how far from the locus toward the vowel's target they have moved when the vowel begins.
// MITalk Appendix C.9 for stops and nasals (labial F2 locus 800 Hz after Delattre et al.
// 1955, alveolar 1800 Hz); the fricatives' F2 from the locus equations of Jongman et al.
// (2000), F2 onset = k F2vowel + c, written as locus c / (1 - k) and reach k. Velars have no
// fixed F2 locus: it follows the vowel (TVelarLocus).
// A stop's burst also passes through a low-pass at its place's corner, where the parallel
// branch's noise reaches to 11 kHz: natural labial bursts are weak above 2 or 3 kHz, velar ones
// compact around the next vowel's F2 and F3, alveolar ones high (Stevens & Blumstein 1978).
struct TPlaceLocus {
  TPlace place;
  double f1Hz, f1Reach;
  double f2Hz, f2Reach;
  double f3Hz, f3Reach;
  double burstCornerHz;
};
extern const TPlaceLocus kPlaceLoci[];
const TPlaceLocus* LocusOf(TPlace place);
// The corner of the low-pass a stop's burst passes through, by its place; 0 (none) without one.
double BurstCornerHz(int code);

// Velar F2 locus (MITalk C.9): the vowel's F2 + 2 (F1 - 300), 250 Hz more next to a high front
// vowel; F3 400 Hz above it.
inline constexpr double kVelarF1Weight = 2.0;
inline constexpr double kVelarHighFrontBoostHz = 250.0;
inline constexpr double kVelarF3AboveF2Hz = 400.0;
inline constexpr double kVelarHighestF2Hz = 2600.0;

// The first formant of the murmurs of m and n. The table's 480 Hz lies just above the nasal
// zero (450 Hz) and the murmur then has little energy of its own but the nasal pole's; below
// the zero, near where Fujimura (1962) measured it (250 to 300 Hz), the murmur is heard as a
// nasal: at 480 Hz the listener of the rhyme test heard m and n as b, d or v, and one that ends
// a word as a stop. NG keeps its own wide F1.
inline constexpr double kMurmurF1Hz = 350.0;

// The smooth voice's noise against the allophone table's level. Its f and v keep their place in
// the transitions of the vowel beside them, and at the table's level the listener of the rhyme
// test heard them as s. Its h is the next vowel breathed, louder than the sample of h that stands
// alone after a word gap (9 dB over it, 6 dB under the level at which it was heard as f or t).
// Frication and aspiration alike, in dB.
struct TNoiseLevel {
  std::string_view name;
  double db;
};
extern const std::span<const TNoiseLevel> kNoiseLevels;

// The tense vowels i and u move within themselves as they do in running speech, where the table
// gives them nearly one target: i rises toward the front, u glides back from a fronter onset.
// The smooth voice moves F2 of the vowel's start and end this far from the table's targets.
struct TVowelGlide {
  std::string_view vowel;
  double onsetF2Hz, endF2Hz;
};
extern const std::span<const TVowelGlide> kVowelGlides;

// The letter rules write the "ar" of "dark" as AE ER1, the "are" of "care" as EY ER1 and the "ear"
// of "near" as IY ER1: a full vowel, then the r-vowel as a sound of its own. Before an r-vowel
// that ends its syllable the smooth voice says such a vowel as the chip's r-coloured vowel of the
// same quality, and the r-vowel after it as the r that vowel ends on; said as two sounds, the
// listener of the Harvard sentences heard most words with "ar" wrong.
struct TRColouredVowel {
  std::string_view vowel;
  std::string_view rColoured;
};
extern const std::span<const TRColouredVowel> kRColouredVowels;

// Prefixes that are seldom stressed ("com-", "ex-", "re-", "de-", "be-", "with-"), with their
// allophone names joined by blanks as the letter rules begin a word that has them. A word that
// begins so and has a full vowel after the prefix is stressed after it.
struct TWeakPrefix {
  std::string_view word;  // a word that begins with the prefix
  std::string_view allophones;
};
extern const std::span<const TWeakPrefix> kWeakPrefixes;

// Function words, with their allophone names joined by blanks as the letter rules say them. They
// take no accent and count as unstressed. Several words may share one sequence.
struct TFunctionWord {
  std::string_view word;
  std::string_view allophones;
};
extern const std::span<const TFunctionWord> kFunctionWords;

}  // namespace tellora::voice
