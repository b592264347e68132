#include "voice/allophone_sample.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "voice/allophone_plan.h"
#include "voice/klatt_synth.h"
#include "voice/pcm16.h"

namespace tellora::voice {

int PlayedDurationMs(const TAllophoneRow& row) {
  if (row.playedMs > 0) return row.playedMs;
  switch (row.kind) {
    case TSoundKind::Stop:
    case TSoundKind::Affricate: return row.durationMs;
    default: {
      const int timedParts = row.leadMs + row.releaseMs + row.aspirationMs + row.tailMs;
      return std::max(static_cast<int>(std::lround(row.durationMs * kSoundTempo)), timedParts);
    }
  }
}

int SampleCount(int durationMs) {
  return static_cast<int>(std::lround(durationMs * double(kSampleRateHz) / 1000.0));
}

double LoudestRms(const std::vector<double>& samples) {
  const size_t window = static_cast<size_t>(kLoudnessWindowMs * kSampleRateHz / 1000.0);
  const size_t hop = window / 4;
  double loudest = 0.0;
  for (size_t start = 0; start < samples.size(); start += hop) {
    const size_t end = std::min(samples.size(), start + window);
    double sum = 0.0;
    for (size_t i = start; i < end; ++i) sum += samples[i] * samples[i];
    loudest = std::max(loudest, std::sqrt(sum / double(window)));
    if (end == samples.size()) break;
  }
  return loudest;
}

namespace {

bool Voiced(const TVoiceFrame& f) { return f.voicingGain > 0.0 || f.quasiSineGain > 0.0; }

int NearestOf(const std::vector<int>& positions, int at) {
  return *std::min_element(positions.begin(), positions.end(),
                           [at](int a, int b) { return std::abs(a - at) < std::abs(b - at); });
}

// Raised-cosine fade over the first (or last) fadeMs, reaching zero at the edge sample.
void Fade(std::vector<double>& samples, double fadeMs, bool atEnd) {
  const size_t fade =
      std::min(samples.size(), static_cast<size_t>(fadeMs * kSampleRateHz / 1000.0));
  for (size_t i = 0; i < fade; ++i) {
    const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(fade));
    samples[atEnd ? samples.size() - 1 - i : i] *= gain;
  }
}

}  // namespace

std::vector<std::int16_t> RenderAllophone(const TAllophoneRow& row) {
  TAllophoneRow played = row;
  played.durationMs = PlayedDurationMs(row);
  const int count = SampleCount(played.durationMs);
  if (row.kind == TSoundKind::Pause) return std::vector<std::int16_t>(count, 0);

  const std::vector<TVoiceFrame> frames = PlanFrames(played);
  const bool voicedStart = Voiced(frames.front()), voicedEnd = Voiced(frames.back());
  // Each allophone has its own seed, so a sample does not depend on the others.
  TKlattSynth synth(kSampleRateHz, static_cast<std::uint32_t>(row.code + 1));
  std::vector<int> pulseStarts;
  std::vector<double> samples =
      synth.Render(frames, count + SampleCount(kLongestPeriodMs), &pulseStarts);
  // The voice starts with the first pulse at sample 0, from rest; a sample that ends voiced
  // ends just before the pulse nearest its nominal end, so that the next sample's first pulse
  // takes its place.
  pulseStarts.erase(pulseStarts.begin());
  samples.resize(voicedEnd && !pulseStarts.empty() ? NearestOf(pulseStarts, count) : count);

  const double loudest = LoudestRms(samples);
  const double target = std::pow(10.0, (kVowelLevelDbfs + row.levelDb) / 20.0);
  const double gain = loudest > 0.0 ? target / loudest : 0.0;
  for (double& s : samples) s *= gain;
  if (!voicedStart) Fade(samples, kNoiseEdgeFadeMs, false);
  Fade(samples, voicedEnd ? kRingingFadeMs : kNoiseEdgeFadeMs, true);

  std::vector<std::int16_t> pcm(samples.size());
  std::transform(samples.begin(), samples.end(), pcm.begin(),
                 [](double s) { return Pcm16(s * 32767.0); });
  return pcm;
}

}  // namespace tellora::voice
