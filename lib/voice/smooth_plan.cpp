#include "voice/smooth_plan.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "speech/allophones.h"
#include "tellora/allophones.hpp"
#include "voice/curves.h"
#include "voice/smooth_tables.h"

namespace tellora::voice {

namespace {

// How many words a minute the plan speaks at tempo 1, measured on the Harvard sentences with
// their pauses; the rate setting scales every duration against it.
constexpr double kBaseRateWpm = 170.0;

// Speech begins after a moment of silence, in which the first sound is heard the better.
constexpr double kLeadingSilenceMs = 50.0;
// A pause between two words of a phrase, of the word-end pause codes' 150 ms.
constexpr double kWordGapMs = 0.0;
// The noise of an affricate, as a share of the table's noise time.
constexpr double kAffricateNoiseShare = 0.55;
// A voiceless stop after s (as in "spin") is barely aspirated (Zue 1976: about 23 ms).
constexpr double kUnaspiratedMs = 15.0;
// A word-final t or d before a vowel: a short glottal closure.
constexpr double kGlottalStopMs = 40.0;
// A word-initial stop in running speech: the table's aspiration is Zue's (1976), measured in
// careful speech; in sentences read at a normal pace it is shorter, and at full length the
// listener of the rhyme tests heard initial t, p and k as h more often than at 70 %.
constexpr double kRunningSpeechAspiration = 0.7;
// A stop at the end of a word that the phrase goes on after is hardly aspirated.
constexpr double kWordFinalReleaseMs = 20.0;
// A stop that ends a phrase is released into the silence after it with a short breath, not
// with the aspiration of a stop that begins a word.
constexpr double kPhraseFinalReleaseMs = 40.0;
// A stop before another obstruent of its word is released weakly.
constexpr double kClusterReleaseMs = 10.0;
// A sound after an aspirated stop is 25 ms longer (Klatt's rule 11).
constexpr double kAspirationLengtheningMs = 25.0;
// A consonantal r after a vowel (MITalk's RX).
constexpr int kPostvocalicRMinMs = 70, kPostvocalicRInherentMs = 80;

// Klatt's duration rules (MITalk chapter 9), as factors of the compressible part.
constexpr double kPhraseFinalLengthening = 1.4;
constexpr double kNonPhraseFinalShortening = 0.6;
constexpr double kNonWordFinalShortening = 0.85;
constexpr double kPolysyllabicShortening = 0.8;
constexpr double kNonInitialConsonantShortening = 0.85;
constexpr double kUnstressedShortening = 0.7;
constexpr double kVowelBeforeVowel = 1.2, kVowelAfterVowel = 0.7;
constexpr double kConsonantInCluster = 0.7, kConsonantBetweenConsonants = 0.5;
// The consonant after a vowel (rule 9): these hold in a phrase's last syllable; elsewhere half
// of the effect remains.
constexpr double kBeforeVoicelessStop = 0.7, kBeforeVoicedStop = 1.2, kBeforeVoicedFricative = 1.6,
                 kBeforeNasal = 0.85, kOpenSyllable = 1.2;

// Intonation, in semitones against the base pitch.
constexpr double kTopSt = 1.0, kBottomSt = -1.5;  // the baseline falls from top to bottom
constexpr double kFirstAccentSt = 5.0, kAccentDownstep = 0.8, kLeastAccentSt = 1.5;
constexpr double kLeastNuclearSt = 2.5;
// An exclamation begins higher and its accents are larger.
constexpr double kExclamationAccent = 1.4, kExclamationTopSt = 1.5;
// A question's accents are smaller: its rise carries it.
constexpr double kQuestionAccent = 0.6;
constexpr double kFinalFallSt = 2.0, kQuestionRiseSt = 6.0, kContinuationRiseSt = 1.5;
constexpr double kAccentLeadMs = 40.0, kAccentTailMs = 80.0;
// Where in its vowel an accent peaks.
constexpr double kLatePeakShare = 0.8, kEarlyPeakShare = 0.4, kNuclearPeakShare = 0.3;
// A statement's fall from its nucleus ends this long after the nuclear vowel (or with the
// voicing), and its peak lies at least kNuclearFallMs before that.
constexpr double kPostNuclearMs = 50.0, kNuclearFallMs = 100.0;

// The table makes the "th" that begins a word (DH1) a voiced dental stop, as it is said after a
// pause, since the sample voice pauses before every word; the smooth voice runs its words
// together and says every "th" as the voiced fricative DH2.
constexpr int kWordInitialDh = 18, kDh = 54;

bool IsPause(int code) { return code <= 4; }

bool IsVoicedSonorant(const TAllophoneRow& row) {
  return row.kind == TSoundKind::Vowel || row.kind == TSoundKind::Nasal ||
         row.kind == TSoundKind::Liquid;
}

bool IsObstruent(const TAllophoneRow& row) {
  return row.kind == TSoundKind::Stop || row.kind == TSoundKind::Affricate ||
         row.kind == TSoundKind::Fricative;
}

// Obstruents are voiced when they have a voicebar; the table gives some voiceless stops a
// little voicing for the samples' lead-in, which is no part of the stop.
bool IsVoiced(const TAllophoneRow& row) {
  return IsObstruent(row) ? row.quasiSineDb > 0.0 : row.voicingDb > 0.0;
}

// The translator notes word starts and punctuation; codes from elsewhere may come without.
// Then a word starts after every pause, and a pause with PA5 in it stands for punctuation.
std::vector<Code> WithNotes(std::span<const Code> codes) {
  std::vector<Code> noted(codes.begin(), codes.end());
  const bool hasNotes = std::any_of(codes.begin(), codes.end(),
                                    [](const Code& c) { return c.wordStart || c.pause != 0; });
  if (hasNotes) return noted;
  for (size_t i = 0; i < noted.size();) {
    if (!IsPause(noted[i].allophone)) {
      noted[i].wordStart = i == 0 || IsPause(noted[i - 1].allophone);
      ++i;
      continue;
    }
    size_t end = i;
    int pauseMs = 0;
    bool hasLongest = false;
    static constexpr int kPauseMs[5] = {10, 30, 50, 100, 200};
    for (; end < noted.size() && IsPause(noted[end].allophone); ++end) {
      pauseMs += kPauseMs[noted[end].allophone];
      hasLongest = hasLongest || noted[end].allophone == 4;
    }
    if (hasLongest) {
      const size_t first =
          static_cast<size_t>(std::find_if(noted.begin() + i, noted.begin() + end,
                                           [](const Code& c) { return c.allophone == 4; }) -
                              noted.begin());
      for (size_t k = first; k < end; ++k) noted[k].pause = pauseMs >= 500 ? '.' : ',';
    }
    i = end;
  }
  return noted;
}

struct TWord {
  std::vector<int> segments;  // sounding segments only, in order
  bool function = false;
};

std::string NamesOf(const TWord& word, const std::vector<TSegment>& segments) {
  std::string names;
  for (int s : word.segments) {
    if (!names.empty()) names += ' ';
    names += kSmoothAllophones[segments[s].code].name;
  }
  return names;
}

bool IsFunctionWord(const std::string& names) {
  return std::any_of(kFunctionWords.begin(), kFunctionWords.end(),
                     [&](const TFunctionWord& w) { return w.allophones == names; });
}

class TPlanner {
 public:
  TPlanner(std::span<const Code> codes, std::span<const TAllophoneRow> rows, double tempo)
      : FCodes(WithNotes(codes)), FRows(rows), FTempo(tempo) {}

  std::vector<TSegment> Segments() {
    MakeSegments();
    MarkRoles();
    MarkStress();
    Time();
    return std::move(FSegments);
  }
  std::vector<char> PhraseMarks() const { return FPhraseMarks; }
  const std::vector<TWord>& Words() const { return FWords; }
  const std::vector<int>& Stress() const { return FStress; }

 private:
  std::vector<Code> FCodes;
  std::span<const TAllophoneRow> FRows;
  double FTempo;
  std::vector<TSegment> FSegments;
  std::vector<TWord> FWords;
  std::vector<int> FStress;        // per segment: 0 unstressed, 1 secondary, 2 primary
  std::vector<bool> FPhraseFinal;  // per segment: in the last syllable of its phrase
  std::vector<char> FPhraseMarks;  // per phrase

  const TAllophoneRow& Row(int code) const { return FRows[static_cast<size_t>(code)]; }

  // One segment per code; pauses take their length from what made them.
  void MakeSegments() {
    int phrase = 0;
    for (size_t i = 0; i < FCodes.size();) {
      const Code& c = FCodes[i];
      if (!IsPause(c.allophone)) {
        if (c.wordStart || FWords.empty()) FWords.emplace_back();
        TSegment s;
        s.code = c.allophone;
        s.lexicalStress = c.stress;
        s.row = &Row(c.allophone == kWordInitialDh ? kDh : c.allophone);
        s.role = TSegmentRole::Consonant;
        s.word = static_cast<int>(FWords.size()) - 1;
        s.phrase = phrase;
        FWords.back().segments.push_back(static_cast<int>(FSegments.size()));
        FSegments.push_back(s);
        ++i;
        continue;
      }
      size_t end = i;
      char mark = 0;
      for (; end < FCodes.size() && IsPause(FCodes[end].allophone); ++end)
        if (mark == 0) mark = FCodes[end].pause;
      if (mark == '-') mark = 0;  // a hyphen joins words within a phrase
      const bool betweenWords = end == FCodes.size() || i == 0 || FCodes[end].wordStart;
      // Punctuation's pauses keep their length; the word-end pause becomes the gap between words.
      for (size_t k = i; k < end; ++k) {
        TSegment s;
        s.code = FCodes[k].allophone;
        s.row = &Row(s.code);
        if (mark != 0 && FCodes[k].pause != 0)
          s.durationMs = Row(s.code).durationMs;
        else if (betweenWords && k == i)
          s.durationMs = kWordGapMs;
        FSegments.push_back(s);
      }
      if (mark != 0) {
        FPhraseMarks.push_back(mark);
        ++phrase;
      }
      i = end;
    }
    if (static_cast<int>(FPhraseMarks.size()) == phrase) FPhraseMarks.push_back('.');
    for (TWord& w : FWords) w.function = IsFunctionWord(NamesOf(w, FSegments));
  }

  const TSegment* Neighbour(const TWord& word, size_t place, int step) const {
    const long k = static_cast<long>(place) + step;
    if (k < 0 || k >= static_cast<long>(word.segments.size())) return nullptr;
    return &FSegments[word.segments[k]];
  }

  const TAllophoneRow* RColoured(const TAllophoneRow& vowel) const {
    for (const TRColouredVowel& pair : kRColouredVowels)
      if (pair.vowel == vowel.name) return &Row(*AllophoneByName(pair.rColoured));
    return nullptr;
  }

  // Vowels are nuclei, and so is the syllabic l; an r written as the r-vowel ER1 beside a vowel
  // is the consonant r, before a vowel with the targets of RR2, after one as the r that vowel
  // ends on (kRColouredVowels).
  void MarkRoles() {
    const TAllophoneRow& prevocalicR = Row(39);
    for (const TWord& word : FWords) {
      for (size_t k = 0; k < word.segments.size(); ++k) {
        TSegment& s = FSegments[word.segments[k]];
        if (s.row->kind == TSoundKind::Vowel) s.role = TSegmentRole::Nucleus;
        if (s.row->name == "EL") s.role = TSegmentRole::Nucleus;
      }
      for (size_t k = 0; k < word.segments.size(); ++k) {
        TSegment& s = FSegments[word.segments[k]];
        if (s.row->name != "ER1") continue;
        auto isVowel = [&](const TSegment* n) {
          return n != nullptr && n->row->kind == TSoundKind::Vowel && n->row->name != "ER1";
        };
        if (isVowel(Neighbour(word, k, +1))) {
          s.role = TSegmentRole::Consonant;
          s.row = &prevocalicR;
        } else if (isVowel(Neighbour(word, k, -1))) {
          s.role = TSegmentRole::Consonant;
          TSegment& vowel = FSegments[word.segments[k - 1]];
          if (const TAllophoneRow* row = RColoured(*vowel.row)) vowel.row = row;
        }
      }
    }
  }

  // The syllable a consonant belongs to: the next vowel of its word, else the one before.
  int NucleusOf(const TWord& word, size_t place) const {
    for (size_t k = place; k < word.segments.size(); ++k)
      if (FSegments[word.segments[k]].role == TSegmentRole::Nucleus) return word.segments[k];
    for (size_t k = place; k-- > 0;)
      if (FSegments[word.segments[k]].role == TSegmentRole::Nucleus) return word.segments[k];
    return -1;
  }

  // Which vowel of a content word carries its stress, estimated from the codes as English mostly
  // places it: on the vowel before an ending like "-tion(s)" or "-ic", on "-teen" (which tells
  // "fourteen" from "forty"), else on the first full vowel after a weak prefix ("com-", "re-",
  // ...), else on the first full vowel; on the first vowel when none is full. Not full are the
  // schwa, the r- and l-vowels and the u of /ju/; a lax i only after a word's first syllable or
  // at its very start ("in-"), since "ticket" and "city" stress it; and a short last syllable,
  // which English seldom stresses: a final "-y", "-ies", "-er(s)", or a short e, i or a closed by
  // one consonant and perhaps an ending ("habit", "tickets").
  int StressedNucleus(const TWord& word) const {
    std::vector<size_t> nuclei;
    for (size_t k = 0; k < word.segments.size(); ++k)
      if (FSegments[word.segments[k]].role == TSegmentRole::Nucleus) nuclei.push_back(k);
    if (nuclei.empty()) return -1;
    auto name = [&](size_t k) -> const std::string& {
      return FSegments[word.segments[k]].row->name;
    };
    const size_t size = word.segments.size();
    auto isEnding = [&](size_t k) {
      const std::string& n = name(k);
      return n == "SS" || n == "ZZ" || n == "DD1" || n == "TT1";
    };
    auto isReduced = [&](size_t n) {
      const size_t k = nuclei[n];
      const bool last = nuclei.size() > 1 && n + 1 == nuclei.size();
      const std::string& vowel = name(k);
      if (kSmoothAllophones[FSegments[word.segments[k]].code].reduced)
        return !(vowel == "IH" && n == 0 && k > 0 && nuclei.size() > 1);
      if (!last) return false;
      const size_t after = size - 1 - k;  // the consonants that close the word
      if (vowel == "IY") return after == 0 || (after == 1 && isEnding(k + 1));
      if (vowel == "ER2") return true;
      if (vowel == "EH" || vowel == "IH" || vowel == "AE")
        return after <= 1 || (after == 2 && isEnding(size - 1));
      return false;
    };
    for (size_t n = 1; n < nuclei.size(); ++n) {
      const size_t k = nuclei[n];
      const bool lastNucleus = n + 1 == nuclei.size();
      const std::string& before = name(k - 1);
      const bool shun = lastNucleus && isReduced(n) &&
                        (before == "SH" || before == "ZH" || before == "CH") && k + 1 < size &&
                        name(k + 1) == "NN1";
      const bool ic = lastNucleus && name(k) == "IH" && k + 2 == size &&
                      (name(k + 1) == "KK1" || name(k + 1) == "KK2");
      if (shun || ic) return word.segments[nuclei[n - 1]];
      const bool teen = lastNucleus && name(k) == "IY" && before == "TT2" && k + 2 == size &&
                        name(k + 1) == "NN1";
      if (teen) return word.segments[k];
    }
    size_t first = 0;
    if (nuclei.size() > 1 && BeginsWithWeakPrefix(word)) first = 1;
    for (size_t n = first; n < nuclei.size(); ++n)
      if (!isReduced(n)) return word.segments[nuclei[n]];
    for (size_t n = 0; n < first; ++n)
      if (!isReduced(n)) return word.segments[nuclei[n]];
    return word.segments[nuclei[0]];
  }

  bool BeginsWithWeakPrefix(const TWord& word) const {
    const std::string names = NamesOf(word, FSegments) + ' ';
    return std::any_of(kWeakPrefixes.begin(), kWeakPrefixes.end(), [&](const TWeakPrefix& p) {
      return names.starts_with(std::string(p.allophones) + ' ');
    });
  }

  // The pronouncing dictionary gave the stress of the word's vowels.
  bool HasLexicalStress(const TWord& word) const {
    return std::any_of(word.segments.begin(), word.segments.end(), [&](int s) {
      return FSegments[s].role == TSegmentRole::Nucleus &&
             FSegments[s].lexicalStress != Stress::Unknown;
    });
  }

  // Of the vowels the dictionary stresses, the one that takes the accent: the last one that an
  // unstressed vowel follows ("conversation", "aardvark"), else the first; -1 when none is
  // stressed, as in a function word. The dictionary tells stressed from unstressed syllables,
  // not the main stress from a lesser one.
  int LexicallyStressedNucleus(const TWord& word) const {
    int first = -1, beforeUnstressed = -1, last = -1;
    for (int s : word.segments) {
      const TSegment& seg = FSegments[s];
      if (seg.role != TSegmentRole::Nucleus) continue;
      if (seg.lexicalStress == Stress::Stressed) {
        if (first < 0) first = s;
        last = s;
      } else if (last >= 0) {
        beforeUnstressed = last;
      }
    }
    return beforeUnstressed >= 0 ? beforeUnstressed : first;
  }

  void MarkStress() {
    FStress.assign(FSegments.size(), 0);
    for (const TWord& word : FWords) {
      const bool lexical = HasLexicalStress(word);
      if (!lexical && word.function) continue;
      const int primary = lexical ? LexicallyStressedNucleus(word) : StressedNucleus(word);
      if (primary < 0) continue;
      for (int s : word.segments) {
        const TSegment& seg = FSegments[s];
        if (seg.role != TSegmentRole::Nucleus) continue;
        const bool full =
            lexical ? seg.lexicalStress == Stress::Stressed : !kSmoothAllophones[seg.code].reduced;
        FStress[s] = s == primary ? 2 : (full ? 1 : 0);
      }
      for (size_t k = 0; k < word.segments.size(); ++k) {
        const int s = word.segments[k];
        if (FSegments[s].role != TSegmentRole::Consonant) continue;
        const int nucleus = NucleusOf(word, k);
        FStress[s] = nucleus < 0 ? 0 : FStress[nucleus];
      }
    }
    for (const TWord& word : FWords)
      for (int s : word.segments)
        FSegments[s].stressed = FStress[s] == 2 && FSegments[s].role == TSegmentRole::Nucleus;
    MarkPhraseFinal();
  }

  // The last syllable of a phrase: from its last vowel to its end.
  void MarkPhraseFinal() {
    FPhraseFinal.assign(FSegments.size(), false);
    for (size_t w = 0; w < FWords.size(); ++w) {
      const TWord& word = FWords[w];
      const int phrase = FSegments[word.segments.front()].phrase;
      const bool lastOfPhrase =
          w + 1 == FWords.size() || FSegments[FWords[w + 1].segments.front()].phrase != phrase;
      if (!lastOfPhrase) continue;
      for (size_t k = word.segments.size(); k-- > 0;) {
        FPhraseFinal[word.segments[k]] = true;
        if (FSegments[word.segments[k]].role == TSegmentRole::Nucleus) break;
      }
    }
  }

  double PostvocalicFactor(const TSegment* next, bool phraseFinal) const {
    double factor = kOpenSyllable;
    if (next != nullptr && next->role == TSegmentRole::Consonant) {
      const TAllophoneRow& r = *next->row;
      factor = 1.0;
      if (r.kind == TSoundKind::Stop || r.kind == TSoundKind::Affricate)
        factor = IsVoiced(r) ? kBeforeVoicedStop : kBeforeVoicelessStop;
      else if (r.kind == TSoundKind::Fricative && IsVoiced(r))
        factor = kBeforeVoicedFricative;
      else if (r.kind == TSoundKind::Nasal)
        factor = kBeforeNasal;
    } else if (next != nullptr) {
      factor = 1.0;  // another vowel: the cluster rule speaks for it
    }
    return phraseFinal ? factor : 1.0 + 0.5 * (factor - 1.0);
  }

  // Klatt's model: duration = least + (inherent - least) * the product of the rules' factors.
  double DurationOf(const TWord& word, size_t k) const {
    const int s = word.segments[k];
    const TSegment& seg = FSegments[s];
    // An r before a vowel, written as the r-vowel, is timed as the consonant whose targets it took.
    const TSmoothAllophone& a = kSmoothAllophones[seg.row->code];
    const bool postvocalicR =
        seg.code == 51 && seg.role == TSegmentRole::Consonant && seg.row->code == 51;
    double least = postvocalicR ? kPostvocalicRMinMs : a.minMs;
    const double inherent = postvocalicR ? kPostvocalicRInherentMs : a.inherentMs;
    const TSegment* before = Neighbour(word, k, -1);
    const TSegment* after = Neighbour(word, k, +1);
    double factor = 1.0;
    if (FStress[s] == 0) {
      factor *= kUnstressedShortening;
      least /= 2.0;
    }
    if (seg.role == TSegmentRole::Nucleus) {
      int nuclei = 0;
      bool laterNucleus = false;
      for (size_t j = 0; j < word.segments.size(); ++j) {
        if (FSegments[word.segments[j]].role != TSegmentRole::Nucleus) continue;
        ++nuclei;
        laterNucleus = laterNucleus || j > k;
      }
      factor *= FPhraseFinal[s] ? kPhraseFinalLengthening : kNonPhraseFinalShortening;
      if (laterNucleus) factor *= kNonWordFinalShortening;
      if (nuclei > 1) factor *= kPolysyllabicShortening;
      factor *= PostvocalicFactor(after, FPhraseFinal[s]);
      if (after != nullptr && after->role == TSegmentRole::Nucleus) factor *= kVowelBeforeVowel;
      if (before != nullptr && before->role == TSegmentRole::Nucleus) factor *= kVowelAfterVowel;
    } else {
      if (k > 0) factor *= kNonInitialConsonantShortening;
      const bool consonantBefore = before != nullptr && before->role == TSegmentRole::Consonant;
      const bool consonantAfter = after != nullptr && after->role == TSegmentRole::Consonant;
      if (consonantBefore && consonantAfter)
        factor *= kConsonantBetweenConsonants;
      else if (consonantBefore || consonantAfter)
        factor *= kConsonantInCluster;
      const bool sonorant =
          seg.row->kind == TSoundKind::Nasal || seg.row->kind == TSoundKind::Liquid;
      bool postvocalic = false;
      for (size_t j = 0; j < k; ++j)
        postvocalic = postvocalic || FSegments[word.segments[j]].role == TSegmentRole::Nucleus;
      if (FPhraseFinal[s] && sonorant && postvocalic) factor *= kPhraseFinalLengthening;
    }
    return least + (inherent - least) * factor;
  }

  // The release of stops and the noise of affricates, after the closure.
  void TimeRelease(const TWord& word, size_t k, TSegment& seg) const {
    const TAllophoneRow& r = *seg.row;
    const double releaseTempo = std::sqrt(FTempo);
    if (r.kind == TSoundKind::Affricate) {
      seg.burstMs = r.releaseMs * kAffricateNoiseShare * releaseTempo;
      return;
    }
    double aspiration = r.aspirationMs;
    const TSegment* before = Neighbour(word, k, -1);
    const TSegment* after = Neighbour(word, k, +1);
    if (before != nullptr && before->row->kind == TSoundKind::Fricative && !IsVoiced(*before->row))
      aspiration = std::min(aspiration, kUnaspiratedMs);
    if (after != nullptr && IsObstruent(*after->row))
      aspiration = std::min(aspiration, kClusterReleaseMs);
    if (after == nullptr)
      aspiration = std::min(aspiration, FPhraseFinal[static_cast<size_t>(word.segments[k])]
                                            ? kPhraseFinalReleaseMs
                                            : kWordFinalReleaseMs);
    if (before == nullptr) aspiration *= kRunningSpeechAspiration;
    seg.burstMs = r.releaseMs * releaseTempo;
    seg.aspirationMs = aspiration * releaseTempo;
  }

  // A stop before another obstruent of the phrase is not released: its closure runs into the
  // next closure or frication.
  void MarkUnreleased() {
    TSegment* stop = nullptr;
    for (TSegment& seg : FSegments) {
      if (seg.durationMs <= 0.0) continue;
      if (stop != nullptr && IsObstruent(*seg.row) && seg.phrase == stop->phrase) {
        stop->durationMs = stop->closureMs;
        stop->burstMs = stop->aspirationMs = 0.0;
      }
      stop = seg.row->kind == TSoundKind::Stop ? &seg : nullptr;
    }
  }

  // A t or d at the end of a word before a vowel is stopped in the glottis, without a release.
  void MarkGlottalized() {
    for (size_t w = 0; w + 1 < FWords.size(); ++w) {
      TSegment& last = FSegments[FWords[w].segments.back()];
      const TSegment& next = FSegments[FWords[w + 1].segments.front()];
      if (last.row->kind != TSoundKind::Stop || next.role != TSegmentRole::Nucleus ||
          next.phrase != last.phrase)
        continue;
      if (kSmoothAllophones[static_cast<size_t>(last.code)].place != TPlace::Alveolar) continue;
      last.closureMs = std::min(last.closureMs, kGlottalStopMs * FTempo);
      last.durationMs = last.closureMs;
      last.burstMs = last.aspirationMs = 0.0;
    }
  }

  void Time() {
    for (const TWord& word : FWords) {
      for (size_t k = 0; k < word.segments.size(); ++k) {
        TSegment& seg = FSegments[word.segments[k]];
        const double ms = DurationOf(word, k) * FTempo;
        if (seg.row->kind == TSoundKind::Stop || seg.row->kind == TSoundKind::Affricate) {
          seg.closureMs = ms;
          TimeRelease(word, k, seg);
          seg.durationMs = seg.closureMs + seg.burstMs + seg.aspirationMs;
        } else {
          seg.durationMs = ms;
        }
      }
      // Klatt's durations count a stop's release as part of the sound after it, lengthened by
      // 25 ms after aspiration; here the release belongs to the stop.
      for (size_t k = 1; k < word.segments.size(); ++k) {
        const TSegment& stop = FSegments[word.segments[k - 1]];
        TSegment& next = FSegments[word.segments[k]];
        if (stop.row->kind != TSoundKind::Stop || !IsVoicedSonorant(*next.row)) continue;
        const double carved =
            stop.burstMs + stop.aspirationMs -
            (stop.aspirationMs > kClusterReleaseMs ? kAspirationLengtheningMs * FTempo : 0.0);
        next.durationMs =
            std::max(next.durationMs - carved, kSmoothAllophones[next.code].minMs * FTempo / 2.0);
      }
    }
    MarkUnreleased();
    MarkGlottalized();
    double t = kLeadingSilenceMs;
    const TSegment* sounding = nullptr;  // the last segment that lasts
    for (TSegment& seg : FSegments) {
      if (seg.role == TSegmentRole::Pause) seg.durationMs *= FTempo;
      seg.startMs = t;
      t += seg.durationMs;
      if (seg.row->kind == TSoundKind::Stop || seg.row->kind == TSoundKind::Affricate)
        seg.voicebar =
            IsVoiced(*seg.row) && sounding != nullptr && IsVoicedSonorant(*sounding->row);
      if (seg.durationMs > 0.0) sounding = &seg;
    }
  }
};

double Bump(const TPitchAccent& a, double ms) {
  if (ms <= a.riseMs || ms >= a.fallMs) return 0.0;
  if (ms < a.peakMs) return SmoothStep((ms - a.riseMs) / (a.peakMs - a.riseMs));
  return 1.0 - SmoothStep((ms - a.peakMs) / (a.fallMs - a.peakMs));
}

}  // namespace

double TempoFactor(const SmoothSettings& settings) {
  const double wpm =
      std::clamp(settings.rateWpm, SmoothSettings::kMinRateWpm, SmoothSettings::kMaxRateWpm);
  return kBaseRateWpm / wpm;
}

TSmoothPlan::TSmoothPlan(std::span<const Code> codes, std::span<const TAllophoneRow> rows,
                         const SmoothSettings& settings)
    : FPitchHz(
          std::clamp(settings.pitchHz, SmoothSettings::kMinPitchHz, SmoothSettings::kMaxPitchHz)) {
  CheckAllophoneCodes(codes);
  TPlanner planner(codes, rows, TempoFactor(settings));
  FSegments = planner.Segments();
  const std::vector<char> marks = planner.PhraseMarks();

  // Phrases: from the first to the last sounding segment of each.
  FPhrases.assign(marks.size(), TPhrase{});
  std::vector<bool> seen(marks.size(), false);
  for (const TSegment& s : FSegments) {
    if (s.role == TSegmentRole::Pause) continue;
    TPhrase& p = FPhrases[static_cast<size_t>(s.phrase)];
    if (!seen[static_cast<size_t>(s.phrase)]) p.startMs = s.startMs;
    seen[static_cast<size_t>(s.phrase)] = true;
    p.endMs = s.EndMs();
    if (s.role == TSegmentRole::Nucleus) p.lastNucleusMs = s.startMs;
    if (IsVoicedSonorant(*s.row)) p.voicedEndMs = p.fallEndMs = s.EndMs();
  }
  for (size_t p = 0; p < marks.size(); ++p) FPhrases[p].mark = marks[p];
  std::vector<TPhrase> sounding;
  std::vector<int> renumber(marks.size(), -1);
  for (size_t p = 0; p < marks.size(); ++p) {
    if (!seen[p]) continue;
    renumber[p] = static_cast<int>(sounding.size());
    sounding.push_back(FPhrases[p]);
  }
  FPhrases = std::move(sounding);
  for (TSegment& s : FSegments)
    if (s.phrase >= 0) s.phrase = renumber[static_cast<size_t>(s.phrase)];

  PlaceAccents();
}

// Not every content word takes an accent: in each phrase the first does (the head) and the last
// does (the nucleus, where the phrase's focus lies when nothing else marks it), and of those
// between, every second, so that accents seldom come on neighbouring words. Each accent lies a
// step lower than the one before. Heads rise to a late peak, and every second accent after them
// peaks early, so that not all of them have the same shape; the nucleus of a statement peaks
// early and the phrase falls from it; a question's nucleus is low, and the phrase rises from it.
// An exclamation speaks higher and wider, a question's head lower.
void TSmoothPlan::PlaceAccents() {
  std::vector<std::vector<const TSegment*>> stressed(FPhrases.size());
  for (const TSegment& s : FSegments)
    if (s.stressed && s.phrase >= 0) stressed[static_cast<size_t>(s.phrase)].push_back(&s);
  for (size_t p = 0; p < FPhrases.size(); ++p) {
    TPhrase& phrase = FPhrases[p];
    const std::vector<const TSegment*>& words = stressed[p];
    const size_t n = words.size();
    const double scale = phrase.mark == '!'   ? kExclamationAccent
                         : phrase.mark == '?' ? kQuestionAccent
                                              : 1.0;
    double height = kFirstAccentSt;
    int placed = 0;
    for (size_t i = 0; i < n; ++i) {
      const bool nucleus = i + 1 == n, head = i == 0;
      if (!nucleus && !head && (i % 2 == 1 || i + 2 == n)) continue;
      const TSegment& s = *words[i];
      if (nucleus && phrase.mark == '?' && n > 1) break;
      double peakShare = placed % 2 == 0 ? kLatePeakShare : kEarlyPeakShare;
      if (nucleus && phrase.mark != '?') peakShare = kNuclearPeakShare;
      TPitchAccent a;
      a.phrase = static_cast<int>(p);
      a.riseMs = s.startMs - kAccentLeadMs;
      a.peakMs = s.startMs + peakShare * s.durationMs;
      double fallBy = phrase.endMs;
      if (nucleus && phrase.mark != '?') {
        // A statement falls from its nucleus mostly within the nuclear vowel and stays low after
        // it; a nucleus near the end of that fall peaks earlier, up to its vowel's onset, so that
        // the fall is still heard ("for four tickets").
        fallBy = phrase.fallEndMs = std::min(phrase.voicedEndMs, s.EndMs() + kPostNuclearMs);
        a.peakMs = std::max(std::min(a.peakMs, fallBy - kNuclearFallMs), s.startMs - kAccentLeadMs);
        a.riseMs = std::min(a.riseMs, a.peakMs - kAccentLeadMs);
      }
      a.fallMs = std::min(s.EndMs() + kAccentTailMs, std::max(fallBy, a.peakMs + 1.0));
      a.semitones = (nucleus ? std::max(height, kLeastNuclearSt) : height) * scale;
      FAccents.push_back(a);
      height = std::max(kLeastAccentSt, height * kAccentDownstep);
      ++placed;
    }
  }
  FindAccentSpans();
}

void TSmoothPlan::FindAccentSpans() {
  FAccentSpans.assign(FPhrases.size(), TAccentSpan{});
  for (std::size_t i = 0; i < FAccents.size(); ++i) {
    TAccentSpan& span = FAccentSpans[static_cast<size_t>(FAccents[i].phrase)];
    if (span.end == 0) span.first = i;
    span.end = i + 1;
    span.widestMs = std::max(span.widestMs, FAccents[i].fallMs - FAccents[i].riseMs);
  }
}

double TSmoothPlan::SemitonesAt(const TPhrase& p, std::size_t index, double ms) const {
  const double span = std::max(p.endMs - p.startMs, 1.0);
  const double u = std::clamp((ms - p.startMs) / span, 0.0, 1.0);
  const bool question = p.mark == '?';
  const double top = kTopSt + (p.mark == '!' ? kExclamationTopSt : 0.0);
  const double bottom = question ? kTopSt - 1.0 : kBottomSt;
  double st = top + (bottom - top) * u;
  // The accents rise in order; only those that rose within the widest span before ms are over it
  // (a millisecond more, so that rounding cannot leave one out).
  const TAccentSpan& accents = FAccentSpans[index];
  const auto first = FAccents.begin() + static_cast<std::ptrdiff_t>(accents.first);
  const auto end = FAccents.begin() + static_cast<std::ptrdiff_t>(accents.end);
  const auto over = std::lower_bound(first, end, ms - accents.widestMs - 1.0,
                                     [](const TPitchAccent& a, double t) { return a.riseMs < t; });
  for (auto a = over; a != end && a->riseMs < ms; ++a) st += a->semitones * Bump(*a, ms);
  const double lastPeak = end != first ? std::prev(end)->peakMs : p.lastNucleusMs;
  // The phrase's last movement is made by the end of its voicing, a statement's fall by the end of
  // its nucleus.
  const double fallEnd = std::max(p.fallEndMs, p.lastNucleusMs + 1.0);
  auto toEnd = [&](double from) { return SmoothStep((ms - from) / std::max(fallEnd - from, 1.0)); };
  switch (p.mark) {
    case '.':
    case '!': st -= kFinalFallSt * toEnd(lastPeak); break;
    case '?': st += kQuestionRiseSt * toEnd(p.lastNucleusMs); break;
    default: st += kContinuationRiseSt * toEnd(p.lastNucleusMs); break;
  }
  return st;
}

double TSmoothPlan::F0At(double ms) const {
  if (FPhrases.empty()) return FPitchHz;
  // The phrase that has begun last; before the first, the first.
  const auto next = std::upper_bound(FPhrases.begin(), FPhrases.end(), ms,
                                     [](double t, const TPhrase& p) { return t < p.startMs; });
  const size_t index =
      next == FPhrases.begin() ? 0 : static_cast<size_t>(next - FPhrases.begin()) - 1;
  const TPhrase& p = FPhrases[index];
  const double at = std::clamp(ms, p.startMs, p.endMs);
  return FPitchHz * std::exp2(SemitonesAt(p, index, at) / 12.0);
}

}  // namespace tellora::voice
