#pragma once
// What the smooth voice makes of a code sequence before it sounds it: one segment per code
// with its timing, the words and their stress, the phrases and the pitch over them.

#include <span>
#include <vector>

#include "tellora/codes.hpp"
#include "tellora/voice.hpp"
#include "voice/allophone_table.h"

namespace tellora::voice {

enum class TSegmentRole { Pause, Nucleus, Consonant };

struct TSegment {
  int code = 0;
  const TAllophoneRow* row = nullptr;  // the targets it takes
  TSegmentRole role = TSegmentRole::Pause;
  double startMs = 0.0, durationMs = 0.0;
  // Stops: closure, burst and aspiration; affricates: closure and noise (in burstMs).
  double closureMs = 0.0, burstMs = 0.0, aspirationMs = 0.0;
  bool voicebar = false;  // a voiced stop or affricate voiced through its closure
  int word = -1;          // -1 for pauses
  int phrase = -1;
  bool stressed = false;                   // the vowel that carries its word's stress and accent
  Stress lexicalStress = Stress::Unknown;  // as the code came: the dictionary's stress
  double EndMs() const { return startMs + durationMs; }
};

// A stretch of speech between two pauses that punctuation made, and how its pitch goes.
struct TPhrase {
  double startMs = 0.0, endMs = 0.0;  // from the first to the end of the last sounding segment
  char mark = '.';                    // the punctuation after it
  double lastNucleusMs = 0.0;         // where its last vowel begins
  double voicedEndMs = 0.0;           // where its last vowel, nasal or liquid ends
  double fallEndMs = 0.0;             // where its last movement ends
};

struct TPitchAccent {
  int phrase = 0;
  double riseMs = 0.0, peakMs = 0.0, fallMs = 0.0;  // starts to rise, peaks, has fallen again
  double semitones = 0.0;
};

class TSmoothPlan {
 public:
  // rows holds the 64 rows of the allophone table in code order. Throws std::out_of_range for a
  // code of 64 or more.
  TSmoothPlan(std::span<const Code> codes, std::span<const TAllophoneRow> rows,
              const SmoothSettings& settings);

  const std::vector<TSegment>& Segments() const { return FSegments; }
  const std::vector<TPhrase>& Phrases() const { return FPhrases; }
  double TotalMs() const { return FSegments.empty() ? 0.0 : FSegments.back().EndMs(); }
  // The pitch at a moment; between phrases it holds the nearest phrase's edge.
  double F0At(double ms) const;

 private:
  std::vector<TSegment> FSegments;
  std::vector<TPhrase> FPhrases;
  std::vector<TPitchAccent> FAccents;  // phrase by phrase, each phrase's in order
  // Per phrase: its accents in FAccents, and the longest from the rise of one of them to its
  // fall, so that the accents over a moment are found without walking all of them.
  struct TAccentSpan {
    std::size_t first = 0, end = 0;
    double widestMs = 0.0;
  };
  std::vector<TAccentSpan> FAccentSpans;
  double FPitchHz;

  void PlaceAccents();
  void FindAccentSpans();
  double SemitonesAt(const TPhrase& phrase, std::size_t index, double ms) const;
};

// The share of the phrase's duration that the settings ask for against the voice's own pace.
double TempoFactor(const SmoothSettings& settings);

}  // namespace tellora::voice
