// CMU phones to allophones. The data sheet gives most consonants two or three variants, chosen
// by the sound that follows (the next vowel's place) or by the place in the word (initial, in a
// cluster, final); the r after a vowel joins it in the chip's r-coloured vowels where there is
// one, and a final unstressed "-le" is the syllabic l.
#include "translator/phone_mapping.h"

namespace tellora {

namespace {

// The CMU phones, the vowels first (AX is the unstressed schwa of festival's lexicon).
// clang-format off
enum TPhone : std::uint8_t {
  AA, AE, AH, AO, AW, AX, AY, EH, ER, EY, IH, IY, OW, OY, UH, UW,
  B, CH, D, DH, F, G, HH, JH, K, L, M, N, NG, P, R, S, SH, T, TH, V, W, Y, Z, ZH,
  kPhoneCount
};

constexpr const char* kPhoneNames[kPhoneCount] = {
    "AA", "AE", "AH", "AO", "AW", "AX", "AY", "EH", "ER", "EY", "IH", "IY", "OW", "OY", "UH", "UW",
    "B", "CH", "D", "DH", "F", "G", "HH", "JH", "K", "L", "M", "N", "NG", "P", "R", "S", "SH",
    "T", "TH", "V", "W", "Y", "Z", "ZH",
};

// The allophone codes, by the chip's names.
enum TAllophone : std::uint8_t {
  kOY = 5, kAY = 6, kEH = 7, kKK3 = 8, kPP = 9, kJH = 10, kNN1 = 11, kIH = 12, kTT2 = 13,
  kRR1 = 14, kAX = 15, kMM = 16, kTT1 = 17, kDH1 = 18, kIY = 19, kEY = 20, kDD1 = 21, kUW1 = 22,
  kAO = 23, kAA = 24, kYY2 = 25, kAE = 26, kHH1 = 27, kBB1 = 28, kTH = 29, kUH = 30, kUW2 = 31,
  kAW = 32, kDD2 = 33, kGG3 = 34, kVV = 35, kGG1 = 36, kSH = 37, kZH = 38, kRR2 = 39, kFF = 40,
  kKK2 = 41, kKK1 = 42, kZZ = 43, kNG = 44, kLL = 45, kWW = 46, kXR = 47, kWH = 48, kYY1 = 49,
  kCH = 50, kER1 = 51, kER2 = 52, kOW = 53, kDH2 = 54, kSS = 55, kNN2 = 56, kHH2 = 57, kOR = 58,
  kAR = 59, kYR = 60, kGG2 = 61, kEL = 62, kBB2 = 63,
};

// The allophone of each vowel and of the phones that have no variants.
constexpr TAllophone kPlain[kPhoneCount] = {
    kAA, kAE, kAX, kAO, kAW, kAX, kAY, kEH, kER1, kEY, kIH, kIY, kOW, kOY, kUH, kUW2,
    kBB1, kCH, kDD2, kDH2, kFF, kGG3, kHH1, kJH, kKK1, kLL, kMM, kNN1, kNG, kPP, kRR1, kSS, kSH,
    kTT2, kTH, kVV, kWW, kYY2, kZZ, kZH,
};
// clang-format on

struct TPhoneAt {
  TPhone phone;
  Stress stress;
};

bool IsVowel(TPhone p) { return p <= UW; }
// The consonants that begin a cluster's second place: "cl", "br", "qu", "cu".
bool IsGlideOrLiquid(TPhone p) { return p == L || p == R || p == W || p == Y; }

// Stress as the entry writes it after a vowel: 1 stressed, 0 not, nothing not known.
Stress StressOf(char digit) {
  if (digit == '1' || digit == '2') return Stress::Stressed;
  if (digit == '0') return Stress::Unstressed;
  return Stress::Unknown;
}

std::size_t ParsePhones(std::string_view text, TPhoneAt* out) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size() && count < kMostPhones) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ') ++end;
    std::string_view token = text.substr(i, end - i);
    i = end;
    char digit = 0;
    if (token.back() >= '0' && token.back() <= '9') {
      digit = token.back();
      token.remove_suffix(1);
    }
    for (int p = 0; p < kPhoneCount; ++p) {
      if (token != kPhoneNames[p]) continue;
      out[count++] = {static_cast<TPhone>(p),
                      IsVowel(static_cast<TPhone>(p)) ? StressOf(digit) : Stress::Unknown};
      break;
    }
  }
  return count;
}

class TWordMapping {
 public:
  TWordMapping(const TPhoneAt* phones, std::size_t count) : FPhones(phones), FCount(count) {
    for (std::size_t i = 0; i < count; ++i) FVowels += IsVowel(phones[i].phone) ? 1 : 0;
  }

  std::size_t Write(TMappedCode* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < FCount; ++i) {
      const TPhone p = At(i);
      if (p == HH && At(i + 1) == W) {  // "which": the voiceless w
        out[n++] = {kWH, Stress::Unknown};
        ++i;
        continue;
      }
      if (IsVowel(p)) {
        const Stress stress = FPhones[i].stress;
        if (p == ER && VowelAt(i + 1)) {
          // "around", "every", "hurry": the r-vowel, a schwa where unstressed, and the r that
          // begins the next syllable.
          out[n++] = {Vowel(i, 0) == kER2 ? kER2 : kAX, stress};
          out[n++] = {kRR2, Stress::Unknown};
        } else if (const TAllophone coloured = RColoured(i)) {
          out[n++] = {coloured, stress};
          ++i;  // the r is in the vowel
        } else if (IsSyllabicL(i)) {
          out[n++] = {kEL, stress};
          ++i;
        } else {
          const std::uint8_t before = n > 0 ? out[n - 1].allophone : 0;
          out[n++] = {Vowel(i, before), stress};
        }
        continue;
      }
      out[n++] = {Consonant(i), Stress::Unknown};
    }
    return n;
  }

 private:
  const TPhoneAt* FPhones;
  std::size_t FCount;
  int FVowels = 0;

  // The phone at i, or kPhoneCount past either end.
  TPhone At(std::size_t i) const { return i < FCount ? FPhones[i].phone : kPhoneCount; }
  bool VowelAt(std::size_t i) const { return i < FCount && IsVowel(FPhones[i].phone); }

  // A vowel before an r that ends its syllable (no vowel after the r) as one r-coloured
  // allophone, where the chip has one; 0 otherwise.
  TAllophone RColoured(std::size_t i) const {
    if (At(i + 1) != R || VowelAt(i + 2)) return TAllophone{};
    switch (At(i)) {
      case AA: return kAR;
      case AO:
      case OW: return kOR;
      case EH:
      case EY:
      case AE: return kXR;
      case IH:
      case IY: return kYR;
      default: return TAllophone{};
    }
  }

  // An unstressed schwa and l after a consonant, with no vowel after them: "little", "tables".
  bool IsSyllabicL(std::size_t i) const {
    const TPhone p = At(i);
    if ((p != AX && p != AH) || At(i + 1) != L || i == 0 || VowelAt(i - 1)) return false;
    const Stress stress = FPhones[i].stress;
    if (stress == Stress::Stressed || (stress == Stress::Unknown && FVowels < 2)) return false;
    for (std::size_t k = i + 2; k < FCount; ++k)
      if (VowelAt(k)) return false;
    return true;
  }

  TAllophone Vowel(std::size_t i, std::uint8_t before) const {
    switch (At(i)) {
      case UW: return before == kYY1 ? kUW1 : kUW2;  // the /ju/ of "cute"
      case ER: {
        const Stress stress = FPhones[i].stress;
        const bool stressed =
            stress == Stress::Stressed || (stress == Stress::Unknown && FVowels == 1);
        return stressed ? kER2 : kER1;
      }
      default: return kPlain[At(i)];
    }
  }

  // The allophone that the vowel at i becomes, for the choice of a consonant before it.
  TAllophone VowelAllophone(std::size_t i, std::uint8_t before) const {
    if (const TAllophone coloured = RColoured(i)) return coloured;
    return Vowel(i, before);
  }

  // A consonant with nothing after it in its word, or only consonants that cannot follow it in
  // a cluster: the end of a syllable ("task", "actor", "hands").
  bool EndsSyllable(std::size_t i) const {
    return i + 1 >= FCount || (!VowelAt(i + 1) && !IsGlideOrLiquid(At(i + 1)));
  }

  // The vowel that the consonant at i leads into, through an l or r of its cluster; kPhoneCount
  // when another consonant comes first.
  std::size_t NextVowel(std::size_t i) const {
    std::size_t k = i + 1;
    if (k < FCount && (At(k) == L || At(k) == R)) ++k;
    return VowelAt(k) ? k : FCount;
  }

  static bool IsBack(TAllophone v) {
    switch (v) {
      case kUW1:
      case kUW2:
      case kUH:
      case kOW:
      case kOY:
      case kAO:
      case kOR:
      case kAR:
      case kAA: return true;
      default: return false;
    }
  }

  TAllophone Consonant(std::size_t i) const {
    const TPhone next = At(i + 1);
    const std::size_t vowel = NextVowel(i);
    const bool beforeBack = vowel < FCount && IsBack(VowelAllophone(vowel, 0));
    switch (At(i)) {
      case B: return i == 0 && VowelAt(1) ? kBB2 : kBB1;
      case D: return EndsSyllable(i) ? kDD1 : kDD2;
      case T: return next == S && i + 2 == FCount ? kTT1 : kTT2;
      case K:
        if (EndsSyllable(i)) return kKK2;
        if (next == W) return kKK3;  // "quick"
        if (next == Y) return kKK1;  // "cute"
        return beforeBack ? kKK3 : kKK1;
      case G: {
        if (EndsSyllable(i)) return kGG3;
        if (next == L || next == R || next == W) return kGG2;  // "glue", "green"
        if (next == Y) return kGG1;
        const TAllophone v = VowelAllophone(vowel, 0);
        if (v == kIY || v == kIH || v == kEY || v == kEH || v == kYR || v == kXR) return kGG1;
        if (v == kUW2 || v == kUH || v == kOW || v == kOY || v == kAX) return kGG2;
        return kGG3;
      }
      case N: return VowelAt(i + 1) && beforeBack ? kNN2 : kNN1;
      case HH: return VowelAt(i + 1) && beforeBack ? kHH2 : kHH1;
      case R:
        // RR1 begins a word, RR2 begins a syllable ("brain", "very"); an r after a vowel that has
        // no r-coloured allophone is the r-vowel ("poor", "fire").
        if (i == 0) return kRR1;
        return VowelAt(i + 1) ? kRR2 : kER1;
      case Y: return i > 0 && !VowelAt(i - 1) ? kYY1 : kYY2;
      case DH: return i == 0 ? kDH1 : kDH2;
      default: return kPlain[At(i)];
    }
  }
};

}  // namespace

std::size_t MapPhones(std::string_view phones, TMappedCode* out) {
  TPhoneAt parsed[kMostPhones];
  const std::size_t count = ParsePhones(phones, parsed);
  return TWordMapping(parsed, count).Write(out);
}

}  // namespace tellora
