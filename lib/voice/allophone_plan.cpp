#include "voice/allophone_plan.h"

#include <array>
#include <cstdint>

#include <algorithm>
#include <cmath>

#include "voice/curves.h"

namespace tellora::voice {

namespace {

constexpr double kFricativeRiseMs = 20.0;  // fricative noise swells in (Gerstman 1957)
constexpr double kAffricateRiseMs = 3.0;   // affricate noise starts abruptly
constexpr double kNoiseFallMs = 15.0;
constexpr double kVoicebarMs = 50.0;  // longest voicebar before a voiced release
constexpr double kAspirationRiseMs = 15.0;
constexpr double kBreathyOnsetMs = 20.0;  // /h/: voicing grows under the aspiration

// Where a lead-in starts: the formants of a neutral vowel, since the sample before is unknown.
constexpr TFormant kNeutralVowel[3] = {{500, 80}, {1500, 90}, {2500, 150}};

// The time course at one moment: gains 0..1 of the row's levels, the glide from onset (0) to
// offset (1), and the weight of the neutral vowel during a lead-in (1 at the very start).
struct TCourse {
  double voicing = 0, quasiSine = 0, frication = 0, aspiration = 0, glide = 0, lead = 0;
};

double LeadWeight(const TAllophoneRow& row, double t) {
  return row.leadMs > 0 ? 1.0 - SmoothStep(Ramp(t, 0, row.leadMs)) : 0.0;
}

TCourse GlidingSonorant(const TAllophoneRow& row, double t) {
  const double T = row.durationMs;
  TCourse c;
  c.voicing = 1.0;
  c.glide = SmoothStep(Ramp(t, T * row.moveFromPercent / 100, T * row.moveToPercent / 100));
  return c;
}

TCourse Fricative(const TAllophoneRow& row, double t) {
  TCourse c = GlidingSonorant(row, t);
  c.frication = Window(t, 0, row.durationMs, kFricativeRiseMs, kNoiseFallMs);
  c.quasiSine = 1.0;
  return c;
}

// Aspiration with the formants of the coming vowel, and over the last part the vowel's voice
// growing out of it, so that the vowel starts on full voicing.
TCourse Aspirate(const TAllophoneRow& row, double t) {
  const double T = row.durationMs;
  TCourse c;
  c.voicing = SmoothStep(Ramp(t, T - kBreathyOnsetMs, T));
  c.aspiration = std::min(Ramp(t, 0, kAspirationRiseMs), 1.0 - 0.5 * c.voicing);
  return c;
}

// Voiceless w: aspiration through w formants, then voicing, then the glide away.
TCourse AspiratedGlide(const TAllophoneRow& row, double t) {
  const double T = row.durationMs;
  TCourse c = GlidingSonorant(row, t);
  c.aspiration = std::min(Ramp(t, 0, 15), 1.0 - Ramp(t, 0.4 * T, 0.6 * T));
  c.voicing = Ramp(t, 0.35 * T, 0.55 * T);
  return c;
}

// A lead-in from the vowel before (for stops that end words), closure (silent, or a voicebar
// for voiced stops), burst, aspiration, then for voiced stops the voiced start of the
// transition toward the following vowel. Voiceless stops make that transition in the
// aspiration (Stevens & Klatt 1974), so the vowel's own voicing follows directly.
TCourse Stop(const TAllophoneRow& row, double t) {
  const double T = row.durationMs;
  const double release = T - row.releaseMs - row.aspirationMs - row.tailMs;
  if (t < row.leadMs) {
    TCourse c;
    c.voicing = 1.0 - Ramp(t, row.leadMs - 10, row.leadMs);
    c.lead = LeadWeight(row, t);
    return c;
  }
  const double burstEnd = release + row.releaseMs;
  const double voiceStart = burstEnd + row.aspirationMs;
  TCourse c;
  c.quasiSine = Window(t, std::max(0.0, release - kVoicebarMs), burstEnd, 10, 0);
  c.frication = (t >= release && t < burstEnd) ? 1.0 : 0.0;
  constexpr double aspirationFall = 5.0;
  if (row.aspirationMs > 0)
    c.aspiration = Window(t, std::max(release, burstEnd - 5), voiceStart, 0, aspirationFall);
  c.voicing = row.tailMs > 0 ? Ramp(t, voiceStart, voiceStart + 5) : 0.0;
  // Transitions are fastest just after the release and slow toward the vowel.
  const double u = Ramp(t, burstEnd, T);
  c.glide = 1.0 - (1.0 - u) * (1.0 - u);
  return c;
}

// Closure, then an abrupt noise; JH voices both.
TCourse Affricate(const TAllophoneRow& row, double t) {
  const double T = row.durationMs;
  const double release = T - row.releaseMs;
  TCourse c;
  c.quasiSine = Window(t, std::max(0.0, release - kVoicebarMs), T, 10, 10);
  c.frication = Window(t, release, T, kAffricateRiseMs, kNoiseFallMs);
  c.voicing = Ramp(t, release, release + 5);
  return c;
}

// A vowel carries a small accent: its pitch rises early and falls back to the join pitch.
double PitchAt(const TAllophoneRow& row, double t) {
  if (row.kind != TSoundKind::Vowel) return kJoinF0Hz;
  const double u = t / row.durationMs;
  const double shape = u < kAccentPeak ? SmoothStep(u / kAccentPeak)
                                       : 1.0 - SmoothStep((u - kAccentPeak) / (1.0 - kAccentPeak));
  return kJoinF0Hz + kAccentHz * shape;
}

TCourse CourseAt(const TAllophoneRow& row, double t) {
  switch (row.kind) {
    case TSoundKind::Pause: return {};
    case TSoundKind::Vowel:
    case TSoundKind::Liquid: return GlidingSonorant(row, t);
    case TSoundKind::Nasal: {
      TCourse c = GlidingSonorant(row, t);
      c.lead = LeadWeight(row, t);
      return c;
    }
    case TSoundKind::Fricative: return Fricative(row, t);
    case TSoundKind::Aspirate: return Aspirate(row, t);
    case TSoundKind::AspiratedGlide: return AspiratedGlide(row, t);
    case TSoundKind::Stop: return Stop(row, t);
    case TSoundKind::Affricate: return Affricate(row, t);
  }
  return {};
}

}  // namespace

double GainOfDb(double db) {
  const auto gain = [](double level) {
    return level > 0.0 ? std::pow(10.0, (level - 60.0) / 20.0) : 0.0;
  };
  // The table's levels are mostly whole decibels, and the smooth voice asks for them block by
  // block: their gains are worked out once.
  static const auto kWhole = [&gain] {
    std::array<double, 121> gains{};
    for (std::size_t level = 0; level < gains.size(); ++level) gains[level] = gain(double(level));
    return gains;
  }();
  if (db >= 0.0 && db < double(kWhole.size()) && db == std::floor(db))
    return kWhole[static_cast<std::size_t>(db)];
  return gain(db);
}

std::vector<TVoiceFrame> PlanFrames(const TAllophoneRow& row) {
  std::vector<TVoiceFrame> frames;
  for (double t = 0.0;; t += kFrameMs) {
    const TCourse c = CourseAt(row, std::min(t, double(row.durationMs)));
    TVoiceFrame f;
    f.f0Hz = PitchAt(row, std::min(t, double(row.durationMs)));
    f.voicingGain = c.voicing * GainOfDb(row.voicingDb);
    f.quasiSineGain = c.quasiSine * GainOfDb(row.quasiSineDb);
    f.fricationGain = c.frication * GainOfDb(row.fricationDb);
    f.aspirationGain = c.aspiration * GainOfDb(row.aspirationDb);
    for (int i = 0; i < 3; ++i) {
      const TFormant& a = row.onset[i];
      const TFormant& b = row.offset[i];
      const TFormant& n = kNeutralVowel[i];
      const double frequencyHz = a.frequencyHz + (b.frequencyHz - a.frequencyHz) * c.glide;
      const double bandwidthHz = a.bandwidthHz + (b.bandwidthHz - a.bandwidthHz) * c.glide;
      f.formants[i].frequencyHz = frequencyHz + (n.frequencyHz - frequencyHz) * c.lead;
      f.formants[i].bandwidthHz = bandwidthHz + (n.bandwidthHz - bandwidthHz) * c.lead;
    }
    f.formants[3] = kF4;
    f.formants[4] = kF5;
    f.nasalPoleHz = kNasalPoleHz;
    // The murmur's zero opens as the lead-in closes onto the nasal.
    f.nasalZeroHz = row.nasalZeroHz > 0.0
                        ? row.nasalZeroHz + (kNasalPoleHz - row.nasalZeroHz) * c.lead
                        : kNasalPoleHz;
    for (int i = 0; i < 5; ++i) f.parallelGains[i] = GainOfDb(row.parallelDb[i]);
    f.bypassGain = GainOfDb(row.bypassDb);
    frames.push_back(f);
    if (t >= row.durationMs) break;
  }
  return frames;
}

}  // namespace tellora::voice
