#pragma once
// The synthesizer's parameters over time for a planned phrase: formants that move from one
// sound's targets to the next through boundary values set by the consonant's place and the
// vowel beside it (after MITalk's smoothing and boundary rules), and sources that cross-fade at
// every boundary, with bursts, aspiration and frication timed inside their segments.

#include <array>
#include <span>
#include <vector>

#include "voice/allophone_table.h"
#include "voice/smooth_plan.h"
#include "voice/voice_frame.h"

namespace tellora::voice {

// What an allophone's source levels (dB on Klatt's scale) are multiplied by, so that it sounds as
// loud as the voice wants it against the vowels.
struct TSourceGains {
  double voicing = 0.0;     // AV and AVS
  double aspiration = 0.0;  // AH
  double frication = 0.0;   // AF with the parallel levels
  double breath = 0.0;      // AH per unit of AV: the breath that runs through the voicing
};

class TSmoothTracks {
 public:
  TSmoothTracks(const TSmoothPlan& plan, std::span<const TAllophoneRow> rows,
                const std::array<TSourceGains, 64>& gains);

  // The parameters at a moment. Moments asked for in increasing order are found fastest.
  TVoiceFrame At(double ms);
  double EndMs() const { return FEndMs; }

 private:
  struct TSources {
    double voicing = 0, quasiSine = 0, aspiration = 0;
    double parallel[5] = {}, bypass = 0;  // frication already in them
    double tiltDb = 0;
  };
  // A segment that lasts, with the targets it aims at.
  struct TSound {
    const TSegment* segment = nullptr;
    const TAllophoneRow* row = nullptr;
    const TAllophoneRow* burstRow =
        nullptr;  // stops: whose burst spectrum to use; affricates: whose frication
    double startMs = 0, endMs = 0;
    TFormant from[3], to[3];  // targets, gliding between the move times
    double moveFromMs = 0, moveToMs = 0;
    double nasalZeroHz = 0;
    TSourceGains gain;
    double releaseGain = 1.0;  // stops: their burst and aspiration
    // Before silence the sound dies away: its level falls this many dB over its last decayMs.
    double decayMs = 0, decayDb = 0;
  };
  // Where two sounds meet: the formants' common value and how long each side takes to it.
  struct TBoundary {
    double atMs = 0;
    TFormant value[3];
    double nasalZeroHz = 0;
    double beforeMs = 0, afterMs = 0;            // formant smoothing in the sound before and after
    double f2f3BeforeMs = 0, f2f3AfterMs = 0;    // the same for the frequencies of F2 and F3
    double nasalBeforeMs = 0, nasalAfterMs = 0;  // the nasal zero's
    bool abruptBefore = false, abruptAfter = false;  // fast at the boundary, slow at the target
    double fadeMs = 0;                               // sources cross-fade over +-fadeMs
  };

  const TSmoothPlan& FPlan;
  std::span<const TAllophoneRow> FRows;
  std::array<TSourceGains, 64> FGains;
  std::vector<TSound> FSounds;  // the segments that last, in order
  std::vector<TBoundary>
      FBoundaries;  // FBoundaries[k] lies at the start of FSounds[k]; one more at the end
  size_t FCursor = 0;
  double FEndMs = 0.0;

  void MakeSounds();
  void MakeBoundaries();
  TSources SourcesOf(const TSound& sound, double ms) const;
  double MicroprosodySt(size_t k, double ms) const;
  // How far the boundaries at either end of a sound pull its formants at a moment: the same for
  // F2 and F3, and for F1 and the bandwidths, each worked out once.
  struct TPulls {
    bool fromStart = false, fromEnd = false;
    double start = 0.0, end = 0.0;
  };
  TPulls PullsAt(const TSound& sound, size_t k, double ms, bool f2f3) const;
  double FormantAt(const TSound& sound, size_t k, int i, double ms, bool bandwidth,
                   const TPulls& pulls) const;
};

}  // namespace tellora::voice
