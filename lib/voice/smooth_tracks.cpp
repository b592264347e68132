#include "voice/smooth_tracks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

#include "voice/allophone_plan.h"
#include "voice/curves.h"
#include "voice/smooth_tables.h"

namespace tellora::voice {

namespace {

// How far a vowel's formants go toward a liquid or glide beside it, from the liquid's side.
constexpr double kLiquidReach = 0.3;
// In a sound whose neighbour does not set the time: vowel beside vowel, the consonant's own side.
constexpr double kVowelToVowelMs = 40.0;
constexpr double kLiquidShare = 0.4;  // liquids and glides move over this share of themselves
constexpr double kAspirateSideMs = 10.0;
constexpr double kClosureSideMs = 10.0;
constexpr double kFricativeSideMs = 20.0;
constexpr double kNasalSideMs = 15.0;
constexpr double kLeastReleaseSideMs = 5.0;
constexpr double kNasalizationMs = 50.0;  // a vowel opens toward a nasal beside it
constexpr double kSourceFadeMs = 6.0;     // sources cross-fade at a boundary over twice this
constexpr double kEdgeFadeMs = 10.0;      // and at the edge of a pause
constexpr double kFricativeRiseMs = 20.0, kFricativeFallMs = 15.0;  // Gerstman (1957)
constexpr double kAffricateRiseMs = 3.0;
// An affricate is a stop released into the fricative of its place: a burst of its own spectrum
// for this long, then the noise of sh (zh when voiced). With the burst's spectrum throughout,
// the listener of the rhyme tests heard initial ch and j as t, d or s.
constexpr double kAffricateBurstMs = 10.0;
constexpr double kAspirateRiseMs = 15.0;
constexpr double kBurstAspirationOverlapMs = 5.0;  // aspiration starts within the burst (MITalk)
constexpr double kLeastFormantGapHz = 200.0;       // MITalk keeps neighbours this far apart
constexpr double kAspirateB1Hz = 300.0;            // h: the vowel's formants, a wide F1
// h is breath through the next vowel's tract, which carries little above its F3 and F4: its noise
// passes a low-pass at this corner rather than running flat to 11 kHz.
constexpr double kAspirateCornerHz = 4000.0;
// The high back rounded vowels are fronted beside a coronal consonant: "toot" has an F2 some
// 500 Hz higher than "hoot" (Stevens & House 1963). Per coronal neighbour, F2 moves this share
// of the way toward the coronal locus, all through the vowel.
constexpr double kCoronalFronting = 0.25;
// A stop released into the silence at the end of a phrase is released weakly, as in natural
// speech, where its burst lies 20 to 25 dB under the vowel; at full strength it sounded like a
// syllable of its own, and the listener of the Harvard sentences dropped it ("week" as "we").
constexpr double kPhraseFinalReleaseDb = -12.0;
// The voicebar of b, d, g and j, against the table's level: the table's voicebar lies 27 dB
// under the vowel before it, and the listener of the rhyme tests heard final d as t, g as t or
// d, and j as ch; at +8 dB it lies 20 dB under, where voicing through a closure is still heard
// as a closure.
constexpr double kVoicebarDb = 8.0;

constexpr size_t kShCode = 37, kZhCode = 38;
// The source grows laxer: its spectrum tilts down in unstressed vowels and toward the end of a
// phrase that falls, where breath grows in the voicing; and a phrase begins on a breathier voice.
constexpr double kUnstressedTiltDb = 3.0;
constexpr double kPhraseEndTiltDb = 8.0, kPhraseEndBreathDb = 6.0, kPhraseEndMs = 150.0;
constexpr double kPhraseStartBreathDb = 6.0, kPhraseStartMs = 60.0;
// How a sound dies away before a pause and before a voiceless closure, over at most this share
// of itself.
constexpr double kPauseDecayMs = 100.0, kPauseDecayDb = 18.0;
constexpr double kClosureDecayMs = 40.0, kClosureDecayDb = 11.0;
constexpr double kMostDecayShare = 0.6;
// How far consonants bend the pitch, in semitones, and over how long a vowel's pitch settles.
constexpr double kAfterVoicelessSt = 1.0, kVoicedDipSt = 0.7, kMicroprosodyMs = 50.0;

enum class TClass { Pause, Vowel, LiquidLike, Glottal, Placed };

// Weight of a boundary's pull at x = distance / smoothing time: a release moves fast at the
// boundary and slowly toward the target; sonorants move evenly.
double Pull(double x, bool abrupt) {
  if (abrupt) return (1.0 - x) * (1.0 - x);
  return 0.5 * (1.0 + std::cos(std::numbers::pi * x));
}

// The velar F2 and F3 loci before or after a vowel with formants v (MITalk C.9).
std::pair<double, double> VelarLocus(const TAllophoneRow& vowel, const TFormant* v) {
  double f2 = v[1].frequencyHz + kVelarF1Weight * (v[0].frequencyHz - 300.0);
  if (vowel.name == "IY" || vowel.name == "IH") f2 += kVelarHighFrontBoostHz;
  f2 = std::min(f2, kVelarHighestF2Hz);
  return {f2, f2 + kVelarF3AboveF2Hz};
}

// A stop or affricate without a voicebar (the table's voicing of some voiceless stops is the
// samples' lead-in).
bool IsVoiceless(const TAllophoneRow& row) { return row.quasiSineDb <= 0.0; }

double FormantTarget(const TFormant (&from)[3], const TFormant (&to)[3], double moveFromMs,
                     double moveToMs, int i, double ms, bool bandwidth) {
  const double a = bandwidth ? from[i].bandwidthHz : from[i].frequencyHz;
  const double b = bandwidth ? to[i].bandwidthHz : to[i].frequencyHz;
  if (moveToMs <= moveFromMs) return ms < moveToMs ? a : b;
  return a + (b - a) * SmoothStep((ms - moveFromMs) / (moveToMs - moveFromMs));
}

}  // namespace

TSmoothTracks::TSmoothTracks(const TSmoothPlan& plan, std::span<const TAllophoneRow> rows,
                             const std::array<TSourceGains, 64>& gains)
    : FPlan(plan), FRows(rows), FGains(gains) {
  MakeSounds();
  MakeBoundaries();
  FEndMs = plan.TotalMs();
}

namespace {

bool IsHighBackRounded(const TAllophoneRow& row) { return row.name == "UW2" || row.name == "UH"; }

bool IsCoronal(const TSegment& s) {
  if (s.role != TSegmentRole::Consonant) return false;
  const TPlace place = kSmoothAllophones[static_cast<size_t>(s.row->code)].place;
  return place == TPlace::Alveolar || place == TPlace::Postalveolar;
}

TClass ClassOf(const TSegment& s) {
  if (s.role == TSegmentRole::Pause) return TClass::Pause;
  switch (s.row->kind) {
    case TSoundKind::Vowel:
      return s.role == TSegmentRole::Nucleus ? TClass::Vowel : TClass::LiquidLike;
    case TSoundKind::Liquid:
    case TSoundKind::AspiratedGlide: return TClass::LiquidLike;
    case TSoundKind::Aspirate: return TClass::Glottal;
    default: return TClass::Placed;
  }
}

}  // namespace

void TSmoothTracks::MakeSounds() {
  for (const TSegment& seg : FPlan.Segments()) {
    if (seg.durationMs <= 0.0) continue;
    TSound s;
    s.segment = &seg;
    s.row = seg.row;
    s.burstRow = seg.row;
    s.startMs = seg.startMs;
    s.endMs = seg.EndMs();
    s.gain = FGains[static_cast<size_t>(seg.row->code)];
    std::copy(std::begin(seg.row->onset), std::end(seg.row->onset), s.from);
    std::copy(std::begin(seg.row->onset), std::end(seg.row->onset), s.to);
    s.moveFromMs = s.moveToMs = s.startMs;
    s.nasalZeroHz = seg.row->kind == TSoundKind::Nasal ? seg.row->nasalZeroHz : kNasalPoleHz;
    const TPlace place = kSmoothAllophones[static_cast<size_t>(seg.row->code)].place;
    if (seg.row->kind == TSoundKind::Nasal && place != TPlace::Velar)
      s.from[0].frequencyHz = s.to[0].frequencyHz = kMurmurF1Hz;
    FSounds.push_back(s);
  }

  // The vowel a consonant leans on: the next of its word, else the last before it.
  auto leaningVowel = [&](size_t k) -> const TSound* {
    const int word = FSounds[k].segment->word;
    for (size_t j = k + 1; j < FSounds.size() && FSounds[j].segment->word == word; ++j)
      if (ClassOf(*FSounds[j].segment) == TClass::Vowel) return &FSounds[j];
    for (size_t j = k; j-- > 0 && FSounds[j].segment->word == word;)
      if (ClassOf(*FSounds[j].segment) == TClass::Vowel) return &FSounds[j];
    return nullptr;
  };

  for (size_t k = 0; k < FSounds.size(); ++k) {
    TSound& s = FSounds[k];
    const TAllophoneRow& row = *s.row;
    const double d = s.endMs - s.startMs;
    switch (row.kind) {
      case TSoundKind::Vowel:
        std::copy(std::begin(row.offset), std::end(row.offset), s.to);
        s.moveFromMs = s.startMs + d * row.moveFromPercent / 100.0;
        s.moveToMs = s.startMs + d * row.moveToPercent / 100.0;
        for (const TVowelGlide& glide : kVowelGlides)
          if (glide.vowel == row.name) {
            s.from[1].frequencyHz += glide.onsetF2Hz;
            s.to[1].frequencyHz += glide.endF2Hz;
          }
        if (IsHighBackRounded(row))
          for (const size_t j : {k - 1, k + 1}) {
            if (j >= FSounds.size() || !IsCoronal(*FSounds[j].segment))
              continue;  // k - 1 wraps at 0
            for (TFormant* f : {&s.from[1], &s.to[1]})
              f->frequencyHz +=
                  kCoronalFronting * (LocusOf(TPlace::Alveolar)->f2Hz - f->frequencyHz);
          }
        break;
      case TSoundKind::Liquid:
        if (s.segment->role == TSegmentRole::Nucleus) {  // the syllabic l: its dark-l end target
          std::copy(std::begin(row.offset), std::end(row.offset), s.from);
          std::copy(std::begin(row.offset), std::end(row.offset), s.to);
        }
        break;
      case TSoundKind::Aspirate:
        // h is the next vowel (or sonorant) breathed: its formants, with a wide F1.
        if (k + 1 < FSounds.size() && FSounds[k + 1].segment->word == s.segment->word &&
            ClassOf(*FSounds[k + 1].segment) != TClass::Placed) {
          std::copy(std::begin(FSounds[k + 1].row->onset), std::end(FSounds[k + 1].row->onset),
                    s.from);
          s.from[0].bandwidthHz = kAspirateB1Hz;
          std::copy(std::begin(s.from), std::end(s.from), s.to);
        }
        break;
      case TSoundKind::Stop: {
        const TSound* vowel = leaningVowel(k);
        const TSmoothAllophone& a = kSmoothAllophones[static_cast<size_t>(row.code)];
        const TPlaceLocus* locus = LocusOf(a.place);
        if (locus == nullptr) break;
        s.from[0].frequencyHz = locus->f1Hz;
        if (a.place == TPlace::Velar && vowel != nullptr) {
          const TFormant* v = vowel->row->onset;
          std::tie(s.from[1].frequencyHz, s.from[2].frequencyHz) = VelarLocus(*vowel->row, v);
          // The burst's spectrum after the vowel: front, high back, or between.
          const bool voiced = !IsVoiceless(row);
          const bool front = v[1].frequencyHz >= 1700.0;
          const bool highBack = v[0].frequencyHz < 450.0 && v[1].frequencyHz < 1300.0;
          const int variant = voiced ? (front ? 36 : highBack ? 61 : 34) : (front ? 42 : 8);
          if (vowel->startMs > s.startMs) s.burstRow = &FRows[static_cast<size_t>(variant)];
        } else if (a.place != TPlace::Velar) {
          s.from[1].frequencyHz = locus->f2Hz;
          s.from[2].frequencyHz = locus->f3Hz;
        }
        std::copy(std::begin(s.from), std::end(s.from), s.to);
        break;
      }
      case TSoundKind::Affricate: s.burstRow = &FRows[IsVoiceless(row) ? kShCode : kZhCode]; break;
      default: break;
    }
  }
  for (size_t k = 0; k < FSounds.size(); ++k) {
    const bool beforeSilence =
        k + 1 == FSounds.size() || ClassOf(*FSounds[k + 1].segment) == TClass::Pause;
    if (FSounds[k].row->kind == TSoundKind::Stop && beforeSilence)
      FSounds[k].releaseGain = std::pow(10.0, kPhraseFinalReleaseDb / 20.0);
  }
  // A sound dies away into the silence of a pause or of a voiceless closure after it, as the
  // breath gives out or the mouth closes, where a gate would cut it off on a full-size period.
  for (size_t k = 0; k + 1 < FSounds.size(); ++k) {
    const TSegment& next = *FSounds[k + 1].segment;
    const bool pause = ClassOf(next) == TClass::Pause;
    const bool closure =
        (next.row->kind == TSoundKind::Stop || next.row->kind == TSoundKind::Affricate) &&
        !next.voicebar && next.closureMs > 0.0;
    if (!pause && !closure) continue;
    const double d = FSounds[k].endMs - FSounds[k].startMs;
    FSounds[k].decayMs = std::min(pause ? kPauseDecayMs : kClosureDecayMs, kMostDecayShare * d);
    FSounds[k].decayDb = pause ? kPauseDecayDb : kClosureDecayDb;
  }
  // Pauses hold the formants of the sound before them (after them at the very start).
  for (size_t k = 0; k < FSounds.size(); ++k) {
    TSound& s = FSounds[k];
    if (s.segment->role != TSegmentRole::Pause) continue;
    const TSound* source = k > 0 ? &FSounds[k - 1] : nullptr;
    if (source == nullptr) {
      for (size_t j = k + 1; j < FSounds.size() && source == nullptr; ++j)
        if (FSounds[j].segment->role != TSegmentRole::Pause) source = &FSounds[j];
    }
    if (source == nullptr) continue;
    const TFormant* hold = source->startMs < s.startMs ? source->to : source->from;
    std::copy(hold, hold + 3, s.from);
    std::copy(hold, hold + 3, s.to);
  }
}

namespace {

// A consonant's formant i at a boundary with a vowel whose formants there are v.
double ConsonantBoundary(const TSegment& consonant, const TFormant (&own)[3], const TSegment& vowel,
                         const TFormant* v, int i, bool release) {
  const TAllophoneRow& row = *consonant.row;
  const double vowelHz = v[i].frequencyHz;
  switch (ClassOf(consonant)) {
    case TClass::Glottal: return vowelHz;
    case TClass::LiquidLike:
      return own[i].frequencyHz + kLiquidReach * (vowelHz - own[i].frequencyHz);
    default: break;
  }
  // A nasal closes the mouth but not the nose: F1 meets the vowel's at once.
  if (i == 0 && row.kind == TSoundKind::Nasal) return vowelHz;
  const TSmoothAllophone& a = kSmoothAllophones[static_cast<size_t>(row.code)];
  const TPlaceLocus* locus = LocusOf(a.place);
  if (locus == nullptr) return 0.5 * (own[i].frequencyHz + vowelHz);
  double hz = i == 0 ? locus->f1Hz : i == 1 ? locus->f2Hz : locus->f3Hz;
  double reach = i == 0 ? locus->f1Reach : i == 1 ? locus->f2Reach : locus->f3Reach;
  if (a.place == TPlace::Velar && i > 0) {
    const auto [f2, f3] = VelarLocus(*vowel.row, v);
    hz = i == 1 ? f2 : f3;
  }
  // A voiceless release makes most of its transition in the aspiration, before the voicing.
  const bool stopLike = row.kind == TSoundKind::Stop || row.kind == TSoundKind::Affricate;
  if (release && stopLike && IsVoiceless(row)) reach += 0.5 * (1.0 - reach);
  return hz + reach * (vowelHz - hz);
}

double SideMs(const TSegment& side, double sideMs, const TSegment& other, bool sideIsBefore) {
  const TClass c = ClassOf(side);
  const TClass o = ClassOf(other);
  if (c == TClass::Pause || o == TClass::Pause) return 0.0;
  switch (c) {
    case TClass::Vowel:
      if (o == TClass::Vowel) return kVowelToVowelMs;
      return kSmoothAllophones[static_cast<size_t>(other.code)].transitionMs;
    case TClass::LiquidLike: return kLiquidShare * sideMs;
    case TClass::Glottal: return kAspirateSideMs;
    default: break;
  }
  switch (side.row->kind) {
    case TSoundKind::Stop:
      return sideIsBefore ? std::max(side.aspirationMs, kLeastReleaseSideMs) : kClosureSideMs;
    case TSoundKind::Affricate: return sideIsBefore ? kFricativeSideMs : kClosureSideMs;
    case TSoundKind::Nasal: return kNasalSideMs;
    default: return kFricativeSideMs;
  }
}

}  // namespace

void TSmoothTracks::MakeBoundaries() {
  if (FSounds.empty()) return;
  FBoundaries.assign(FSounds.size() + 1, TBoundary{});
  for (size_t k = 0; k <= FSounds.size(); ++k) {
    TBoundary& b = FBoundaries[k];
    const TSound* before = k > 0 ? &FSounds[k - 1] : nullptr;
    const TSound* after = k < FSounds.size() ? &FSounds[k] : nullptr;
    b.atMs = after != nullptr ? after->startMs : before->endMs;
    b.fadeMs = kEdgeFadeMs;
    if (before == nullptr || after == nullptr) {
      const TSound& only = before != nullptr ? *before : *after;
      const TFormant* edge = before != nullptr ? only.to : only.from;
      std::copy(edge, edge + 3, b.value);
      b.nasalZeroHz = only.nasalZeroHz;
      continue;
    }
    const TSegment& a = *before->segment;
    const TSegment& c = *after->segment;
    const TClass ca = ClassOf(a), cc = ClassOf(c);
    for (int i = 0; i < 3; ++i) {
      const TFormant& left = before->to[i];
      const TFormant& right = after->from[i];
      b.value[i].bandwidthHz = 0.5 * (left.bandwidthHz + right.bandwidthHz);
      if (ca == TClass::Pause)
        b.value[i] = right;
      else if (cc == TClass::Pause)
        b.value[i] = left;
      else if (ca == TClass::Vowel && cc != TClass::Vowel)
        b.value[i].frequencyHz = ConsonantBoundary(c, after->from, a, before->to, i, false);
      else if (cc == TClass::Vowel && ca != TClass::Vowel)
        b.value[i].frequencyHz = ConsonantBoundary(a, before->to, c, after->from, i, true);
      else
        b.value[i].frequencyHz = 0.5 * (left.frequencyHz + right.frequencyHz);
    }
    b.beforeMs = SideMs(a, before->endMs - before->startMs, c, true);
    b.afterMs = SideMs(c, after->endMs - after->startMs, a, false);
    b.f2f3BeforeMs = b.beforeMs;
    b.f2f3AfterMs = b.afterMs;
    b.abruptBefore = cc == TClass::Placed;
    b.abruptAfter = ca == TClass::Placed;
    // Beside a nasal the zero takes the nasal's value, and the vowel opens toward it.
    const bool nasalBefore = a.row->kind == TSoundKind::Nasal,
               nasalAfter = c.row->kind == TSoundKind::Nasal;
    b.nasalZeroHz = nasalBefore  ? before->nasalZeroHz
                    : nasalAfter ? after->nasalZeroHz
                                 : kNasalPoleHz;
    if (nasalBefore != nasalAfter && ca != TClass::Pause && cc != TClass::Pause) {
      b.nasalBeforeMs = nasalBefore ? 0.0 : kNasalizationMs;
      b.nasalAfterMs = nasalAfter ? 0.0 : kNasalizationMs;
    }
    const bool edge = ca == TClass::Pause || cc == TClass::Pause;
    b.fadeMs =
        std::min({edge ? kEdgeFadeMs : kSourceFadeMs, (before->endMs - before->startMs) / 2.0,
                  (after->endMs - after->startMs) / 2.0});
  }
  // A sound shorter than its two smoothing times shares itself out between them, but for F2 and F3
  // of a vowel: their transitions keep their length (up to the whole vowel), and where they
  // overlap, a short vowel falls short of its targets toward the consonants beside it, as natural
  // vowels do (Lindblom 1963), the more so the shorter it is.
  for (size_t k = 0; k < FSounds.size(); ++k) {
    const double d = FSounds[k].endMs - FSounds[k].startMs;
    const bool vowel = ClassOf(*FSounds[k].segment) == TClass::Vowel;
    TBoundary& start = FBoundaries[k];
    TBoundary& end = FBoundaries[k + 1];
    for (auto [after, before, undershoot] :
         {std::tuple{&start.afterMs, &end.beforeMs, false},
          std::tuple{&start.f2f3AfterMs, &end.f2f3BeforeMs, vowel},
          std::tuple{&start.nasalAfterMs, &end.nasalBeforeMs, false}}) {
      const double sum = *after + *before;
      if (undershoot) {
        *after = std::min(*after, d);
        *before = std::min(*before, d);
      } else if (sum > d && sum > 0.0) {
        *after *= d / sum;
        *before *= d / sum;
      }
    }
  }
}

TSmoothTracks::TPulls TSmoothTracks::PullsAt(const TSound& s, size_t k, double ms,
                                             bool f2f3) const {
  TPulls pulls;
  const TBoundary& start = FBoundaries[k];
  const TBoundary& end = FBoundaries[k + 1];
  const double afterMs = f2f3 ? start.f2f3AfterMs : start.afterMs;
  const double beforeMs = f2f3 ? end.f2f3BeforeMs : end.beforeMs;
  pulls.fromStart = afterMs > 0.0 && ms - s.startMs < afterMs;
  if (pulls.fromStart) pulls.start = Pull((ms - s.startMs) / afterMs, start.abruptAfter);
  pulls.fromEnd = beforeMs > 0.0 && s.endMs - ms < beforeMs;
  if (pulls.fromEnd) pulls.end = Pull((s.endMs - ms) / beforeMs, end.abruptBefore);
  return pulls;
}

double TSmoothTracks::FormantAt(const TSound& s, size_t k, int i, double ms, bool bandwidth,
                                const TPulls& pulls) const {
  auto target = [&](double t) {
    return FormantTarget(s.from, s.to, s.moveFromMs, s.moveToMs, i, t, bandwidth);
  };
  auto valueOf = [&](const TBoundary& b) {
    return bandwidth ? b.value[i].bandwidthHz : b.value[i].frequencyHz;
  };
  double v = target(ms);
  if (pulls.fromStart) v += (valueOf(FBoundaries[k]) - target(s.startMs)) * pulls.start;
  if (pulls.fromEnd) v += (valueOf(FBoundaries[k + 1]) - target(s.endMs)) * pulls.end;
  return v;
}

TSmoothTracks::TSources TSmoothTracks::SourcesOf(const TSound& s, double ms) const {
  const TAllophoneRow& row = *s.row;
  const double d = s.endMs - s.startMs;
  const double u = std::clamp(ms - s.startMs, 0.0, d);
  const double gv = s.gain.voicing, ga = s.gain.aspiration, gf = s.gain.frication;
  TSources out;
  auto addNoise = [&](const TAllophoneRow& spectrum, double level) {
    for (int i = 0; i < 5; ++i) out.parallel[i] = level * GainOfDb(spectrum.parallelDb[i]);
    out.bypass = level * GainOfDb(spectrum.bypassDb);
  };
  switch (row.kind) {
    case TSoundKind::Pause: break;
    case TSoundKind::Vowel:
    case TSoundKind::Liquid:
    case TSoundKind::Nasal:
      out.voicing = GainOfDb(row.voicingDb) * gv;
      if (s.segment->role == TSegmentRole::Nucleus && !s.segment->stressed)
        out.tiltDb = kUnstressedTiltDb;
      break;
    case TSoundKind::AspiratedGlide:
      out.aspiration = GainOfDb(row.aspirationDb) * ga * (1.0 - Ramp(u, 0.4 * d, 0.6 * d));
      out.voicing = GainOfDb(row.voicingDb) * gv * Ramp(u, 0.35 * d, 0.55 * d);
      break;
    case TSoundKind::Fricative: {
      const double noise = Window(u, 0.0, d, std::min(kFricativeRiseMs, d / 3.0),
                                  std::min(kFricativeFallMs, d / 3.0));
      addNoise(row, GainOfDb(row.fricationDb) * gf * noise);
      out.voicing = GainOfDb(row.voicingDb) * gv;
      out.quasiSine = GainOfDb(row.quasiSineDb) * gv;
      break;
    }
    case TSoundKind::Aspirate:
      out.aspiration =
          GainOfDb(row.aspirationDb) * ga * Ramp(u, 0.0, std::min(kAspirateRiseMs, d / 3.0));
      break;
    case TSoundKind::Stop: {
      const TSegment& seg = *s.segment;
      const double release = seg.closureMs, burstEnd = release + seg.burstMs;
      if (u < release && seg.voicebar) out.quasiSine = GainOfDb(row.quasiSineDb + kVoicebarDb) * gv;
      if (u >= release && u < burstEnd) {
        const TAllophoneRow& burst = *s.burstRow;
        addNoise(burst, GainOfDb(burst.fricationDb) *
                            FGains[static_cast<size_t>(burst.code)].frication * s.releaseGain);
      }
      // A stop that is not released (before another obstruent, or stopped in the glottis)
      // stays silent to its end, also where it cross-fades into the next sound.
      const bool released = seg.burstMs + seg.aspirationMs > 0.0;
      if (released && u >= burstEnd - std::min(kBurstAspirationOverlapMs, seg.burstMs))
        out.aspiration = GainOfDb(row.aspirationDb) * ga * s.releaseGain;
      break;
    }
    case TSoundKind::Affricate: {
      const TSegment& seg = *s.segment;
      const double release = seg.closureMs;
      if (u < release && seg.voicebar) out.quasiSine = GainOfDb(row.quasiSineDb + kVoicebarDb) * gv;
      const double noiseMs = d - release;
      const double noise =
          Window(u, release, d, kAffricateRiseMs, std::min(kFricativeFallMs, noiseMs / 3.0));
      const TAllophoneRow& spectrum = u < release + kAffricateBurstMs ? row : *s.burstRow;
      addNoise(spectrum, GainOfDb(spectrum.fricationDb) *
                             FGains[static_cast<size_t>(spectrum.code)].frication * noise);
      out.voicing =
          GainOfDb(row.voicingDb) * gv * Window(u, release, d, 5.0, std::min(10.0, noiseMs / 3.0));
      break;
    }
  }
  if (s.decayMs > 0.0) {
    const double decay = std::pow(10.0, -s.decayDb * Ramp(u, d - s.decayMs, d) / 20.0);
    out.voicing *= decay;
    out.quasiSine *= decay;
    for (double& p : out.parallel) p *= decay;
    out.bypass *= decay;
  }
  return out;
}

namespace {

// An obstruent that is voiced: voiced fricatives, and stops and affricates voiced through their
// closure.
bool IsVoicedObstruent(const TSegment& s) {
  switch (s.row->kind) {
    case TSoundKind::Fricative: return s.row->voicingDb > 0.0;
    case TSoundKind::Stop:
    case TSoundKind::Affricate: return s.voicebar;
    default: return false;
  }
}

bool IsVoicelessObstruent(const TSegment& s) {
  switch (s.row->kind) {
    case TSoundKind::Fricative: return s.row->voicingDb <= 0.0;
    case TSoundKind::Stop:
    case TSoundKind::Affricate: return !s.voicebar;
    case TSoundKind::Aspirate: return true;
    default: return false;
  }
}

}  // namespace

// Consonants bend the pitch (Lehiste & Peterson 1961; Silverman 1986): a vowel after a voiceless
// consonant starts higher and settles within kMicroprosodyMs; the pitch sinks through a voiced
// obstruent, from the end of the vowel before it, and the vowel after it rises out of the dip.
double TSmoothTracks::MicroprosodySt(size_t k, double ms) const {
  const TSound& s = FSounds[k];
  const TSegment& seg = *s.segment;
  if (IsVoicelessObstruent(seg)) return kAfterVoicelessSt;
  if (IsVoicedObstruent(seg)) return -kVoicedDipSt;
  if (ClassOf(seg) == TClass::Pause) return 0.0;
  double st = 0.0;
  if (k > 0) {
    const TSegment& before = *FSounds[k - 1].segment;
    const double settle = 1.0 - SmoothStep((ms - s.startMs) / kMicroprosodyMs);
    if (IsVoicelessObstruent(before)) st += kAfterVoicelessSt * settle;
    if (IsVoicedObstruent(before)) st -= kVoicedDipSt * settle;
  }
  if (k + 1 < FSounds.size() && IsVoicedObstruent(*FSounds[k + 1].segment))
    st -= kVoicedDipSt * SmoothStep(1.0 - (s.endMs - ms) / kMicroprosodyMs);
  return st;
}

TVoiceFrame TSmoothTracks::At(double ms) {
  TVoiceFrame f;
  f.f0Hz = FPlan.F0At(ms);
  f.formants[3] = kF4;
  f.formants[4] = kF5;
  f.nasalPoleHz = kNasalPoleHz;
  f.nasalZeroHz = kNasalPoleHz;
  f.fricationGain = 1.0;
  if (FSounds.empty()) return f;
  while (FCursor + 1 < FSounds.size() && ms >= FSounds[FCursor].endMs) ++FCursor;
  while (FCursor > 0 && ms < FSounds[FCursor].startMs) --FCursor;
  const size_t k = FCursor;
  const TSound& s = FSounds[k];
  f.f0Hz *= std::exp2(MicroprosodySt(k, ms) / 12.0);

  const TPulls pulls = PullsAt(s, k, ms, false);
  const TPulls f2f3 = PullsAt(s, k, ms, true);
  for (int i = 0; i < 3; ++i) {
    f.formants[i].frequencyHz = FormantAt(s, k, i, ms, false, i == 0 ? pulls : f2f3);
    f.formants[i].bandwidthHz = FormantAt(s, k, i, ms, true, pulls);
  }
  for (int i = 1; i < 3; ++i)
    f.formants[i].frequencyHz =
        std::max(f.formants[i].frequencyHz, f.formants[i - 1].frequencyHz + kLeastFormantGapHz);

  double zero = s.nasalZeroHz;
  const TBoundary& start = FBoundaries[k];
  const TBoundary& end = FBoundaries[k + 1];
  if (start.nasalAfterMs > 0.0 && ms - s.startMs < start.nasalAfterMs)
    zero +=
        (start.nasalZeroHz - s.nasalZeroHz) * Pull((ms - s.startMs) / start.nasalAfterMs, false);
  if (end.nasalBeforeMs > 0.0 && s.endMs - ms < end.nasalBeforeMs)
    zero += (end.nasalZeroHz - s.nasalZeroHz) * Pull((s.endMs - ms) / end.nasalBeforeMs, false);
  f.nasalZeroHz = zero;

  TSources src = SourcesOf(s, ms);
  auto blend = [&](const TSources& other, double weightOfOther) {
    auto mix = [&](double& mine, double theirs) { mine += (theirs - mine) * weightOfOther; };
    mix(src.voicing, other.voicing);
    mix(src.quasiSine, other.quasiSine);
    mix(src.aspiration, other.aspiration);
    for (int i = 0; i < 5; ++i) mix(src.parallel[i], other.parallel[i]);
    mix(src.bypass, other.bypass);
    mix(src.tiltDb, other.tiltDb);
  };
  // Before the first sound and after the last there is silence to fade from and to.
  if (start.fadeMs > 0.0 && ms < s.startMs + start.fadeMs)
    blend(k > 0 ? SourcesOf(FSounds[k - 1], ms) : TSources{},
          1.0 - SmoothStep((ms - (s.startMs - start.fadeMs)) / (2.0 * start.fadeMs)));
  if (end.fadeMs > 0.0 && ms > s.endMs - end.fadeMs)
    blend(k + 1 < FSounds.size() ? SourcesOf(FSounds[k + 1], ms) : TSources{},
          SmoothStep((ms - (s.endMs - end.fadeMs)) / (2.0 * end.fadeMs)));
  f.voicingGain = src.voicing;
  f.quasiSineGain = src.quasiSine;
  if (s.row->kind == TSoundKind::Stop) f.noiseCornerHz = BurstCornerHz(s.row->code);
  if (s.row->kind == TSoundKind::Aspirate) f.noiseCornerHz = kAspirateCornerHz;
  double tilt = src.tiltDb, breathDb = 0.0;
  if (s.segment->phrase >= 0) {
    const TPhrase& phrase = FPlan.Phrases()[static_cast<size_t>(s.segment->phrase)];
    const bool falls = phrase.mark == '.' || phrase.mark == '!';
    const double toEnd = falls ? SmoothStep(1.0 - (phrase.endMs - ms) / kPhraseEndMs) : 0.0;
    const double fromStart = 1.0 - SmoothStep((ms - phrase.startMs) / kPhraseStartMs);
    tilt += kPhraseEndTiltDb * toEnd;
    breathDb += kPhraseEndBreathDb * toEnd + kPhraseStartBreathDb * fromStart;
  }
  f.aspirationGain = src.aspiration + s.gain.breath * std::pow(10.0, breathDb / 20.0) * src.voicing;
  f.tiltDb = tilt;
  std::copy(std::begin(src.parallel), std::end(src.parallel), f.parallelGains);
  f.bypassGain = src.bypass;
  return f;
}

}  // namespace tellora::voice
