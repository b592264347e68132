#include "voice/smooth_voice.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "voice/allophone_plan.h"
#include "voice/allophone_sample.h"
#include "voice/allophone_table_text.h"
#include "voice/pcm16.h"
#include "voice/smooth_tables.h"

namespace tellora::voice {

namespace {

// After the last sound the filters ring out for this long.
constexpr double kRingOutMs = 10.0;
constexpr std::uint32_t kNoiseSeed = 1;
// The smooth voice's source is a speaking person's, not the samples' regular buzz: periods and
// pulses vary from one to the next (jitter about 1 % and shimmer about 9 % RMS, at the upper end
// of normal voices) and the pitch wanders slowly (2 % at most); breath runs through the voicing in
// puffs, strongest while the glottis is open; and above F5 the spectrum falls off gently, through
// wide poles, where the samples' narrow ones held it up to an edge near 6 kHz. The emphasis is
// lower than the samples': a natural voice's vowels carry little above 4 kHz.
constexpr TFormant kSpeakingHighPoles[] = {{5400, 900}, {6400, 1100}, {7400, 1300}, {8400, 1500}};
constexpr TKlattSynth::TStyle kSpeakingStyle = {
    {.jitter = 0.02, .shimmer = 0.16, .flutter = 0.02, .tiltCornerHz = 8000.0},
    0.4,
    TKlattSynth::TAspiration::Flat,
    0.25,
    kSpeakingHighPoles};
// The breath in the voicing, held steady, against the vowels.
constexpr double kBreathDb = -24.0;

// Calibration: a steady stretch of each sound, measured after the filters have settled.
constexpr double kCalibrationMs = 80.0, kSettleMs = 30.0;
// Bursts against the vowels: labial ones weaker than alveolar and velar ones (Zue 1976); a
// burst at a lower level than a voiceless stop's is that much weaker. The calibration measures
// a burst's noise held steady, which overstates a transient of 5 to 25 ms: at -3 dB the t and k
// bursts sounded like a short s, and the listener of the rhyme tests heard t and k as h or p
// more often than at -8 dB.
constexpr double kBurstDb = -8.0, kLabialBurstDb = -15.0, kVoicelessBurstAfDb = 63.0;

// A stop's aspiration is the noise of h as loud as this against the vowels, held steady.
constexpr double kAspirationLevelDb = -3.0;

// A block's samples as 16-bit PCM, in the widest vectors the processor has.
[[gnu::target_clones("avx512f", "avx2", "default")]] void ToPcm16(const double* samples,
                                                                  std::int16_t* pcm,
                                                                  std::size_t n) {
  ScaledPcm16(samples, 32767.0, pcm, n);
}

double MsOfSample(std::size_t n) { return double(n) * 1000.0 / TSmoothVoice::kSampleRateHz; }

std::vector<TAllophoneRow> InCodeOrder(std::vector<TAllophoneRow> rows) {
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
  for (size_t code = 0; code < rows.size(); ++code)
    if (rows[code].code != static_cast<int>(code))
      throw ETableError("the allophone table lacks code " + std::to_string(code));
  if (rows.size() != 64)
    throw ETableError("the allophone table has " + std::to_string(rows.size()) + " rows, not 64");
  return rows;
}

// A row's sound held steady: its formants (a stop's burst spectrum) and the sources chosen.
TVoiceFrame SteadyFrame(const TAllophoneRow& row, bool voicing, bool aspiration, bool frication) {
  TVoiceFrame f;
  const TFormant* formants = row.name == "EL" ? row.offset : row.onset;
  std::copy(formants, formants + 3, f.formants);
  f.formants[3] = kF4;
  f.formants[4] = kF5;
  f.f0Hz = SmoothSettings::kDefaultPitchHz;
  f.nasalPoleHz = kNasalPoleHz;
  f.nasalZeroHz = row.kind == TSoundKind::Nasal ? row.nasalZeroHz : kNasalPoleHz;
  if (voicing) {
    f.voicingGain = GainOfDb(row.voicingDb);
    f.quasiSineGain = GainOfDb(row.quasiSineDb);
  }
  if (aspiration) f.aspirationGain = GainOfDb(row.aspirationDb);
  if (frication) {
    f.fricationGain = GainOfDb(row.fricationDb);
    for (int i = 0; i < 5; ++i) f.parallelGains[i] = GainOfDb(row.parallelDb[i]);
    f.bypassGain = GainOfDb(row.bypassDb);
  }
  return f;
}

double SteadyRms(const TVoiceFrame& frame) {
  TKlattSynth synth(TSmoothVoice::kSampleRateHz, kNoiseSeed, kSpeakingStyle);
  synth.SetFilters(frame);
  synth.SetSources(frame);
  const auto total =
      static_cast<std::size_t>(kCalibrationMs * TSmoothVoice::kSampleRateHz / 1000.0);
  const auto settle = static_cast<std::size_t>(kSettleMs * TSmoothVoice::kSampleRateHz / 1000.0);
  double sum = 0.0;
  for (std::size_t n = 0; n < total; ++n) {
    const double y = synth.Step();
    if (n >= settle) sum += y * y;
  }
  return std::sqrt(sum / double(total - settle));
}

// The gain that brings a steady sound to levelDb against the vowels.
double GainFor(const TVoiceFrame& frame, double levelDb) {
  const double rms = SteadyRms(frame);
  return rms > 0.0 ? std::pow(10.0, (kVowelLevelDbfs + levelDb) / 20.0) / rms : 0.0;
}

// Each steady sound is brought to its row's level against the vowels, all of its sources
// alike. A stop's voicebar and aspiration take the scales of the vowels and of h (h brought to
// kAspirationLevelDb), so that the table's levels for them hold as they do in Klatt's
// synthesizer; its burst is brought to kBurstDb against the vowels (labial bursts to
// kLabialBurstDb), less for voiced stops as their table level says.
std::array<TSourceGains, 64> Calibrate(std::span<const TAllophoneRow> rows) {
  std::array<TSourceGains, 64> gains{};
  double vowelSum = 0.0;
  int vowels = 0;
  for (const TAllophoneRow& row : rows) {
    if (row.kind == TSoundKind::Pause || row.kind == TSoundKind::Stop) continue;
    const double gain = GainFor(SteadyFrame(row, true, true, true), row.levelDb);
    gains[static_cast<size_t>(row.code)] = {gain, gain, gain};
    if (row.kind == TSoundKind::Vowel) {
      vowelSum += gain;
      ++vowels;
    }
  }
  const double vowelGain = vowels > 0 ? vowelSum / vowels : 0.0;
  double aspirationSum = 0.0;
  int aspirates = 0;
  for (const TAllophoneRow& row : rows) {
    if (row.kind != TSoundKind::Aspirate) continue;
    aspirationSum += GainFor(SteadyFrame(row, true, true, true), kAspirationLevelDb);
    ++aspirates;
  }
  const double aspirationGain = aspirates > 0 ? aspirationSum / aspirates : 0.0;
  // Breath rides on the voicing: AH per unit of AV that puts steady breath through the tract
  // kBreathDb under the vowels, h's noise being kAspirationLevelDb under them.
  double vowelAvSum = 0.0, aspirateAhSum = 0.0;
  for (const TAllophoneRow& row : rows) {
    if (row.kind == TSoundKind::Vowel) vowelAvSum += row.voicingDb;
    if (row.kind == TSoundKind::Aspirate) aspirateAhSum += row.aspirationDb;
  }
  const double breath = vowels > 0 && aspirates > 0
                            ? aspirationGain * GainOfDb(aspirateAhSum / aspirates) /
                                  (vowelGain * GainOfDb(vowelAvSum / vowels)) *
                                  std::pow(10.0, (kBreathDb - kAspirationLevelDb) / 20.0)
                            : 0.0;
  for (const TAllophoneRow& row : rows) gains[static_cast<size_t>(row.code)].breath = breath;
  for (const TAllophoneRow& row : rows) {
    if (row.kind != TSoundKind::Stop) continue;
    TSourceGains& g = gains[static_cast<size_t>(row.code)];
    g.voicing = vowelGain;
    g.aspiration = aspirationGain;
    const bool labial = row.bypassDb > 0.0 && row.parallelDb[3] <= 0.0;
    const double burstDb =
        (labial ? kLabialBurstDb : kBurstDb) + (row.fricationDb - kVoicelessBurstAfDb);
    TVoiceFrame burst = SteadyFrame(row, false, false, true);
    burst.noiseCornerHz = BurstCornerHz(row.code);
    g.frication = GainFor(burst, burstDb);
  }
  for (const TNoiseLevel& level : kNoiseLevels) {
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const TAllophoneRow& r) { return r.name == level.name; });
    if (row == rows.end()) continue;
    TSourceGains& g = gains[static_cast<size_t>(row->code)];
    g.aspiration *= std::pow(10.0, level.db / 20.0);
    g.frication *= std::pow(10.0, level.db / 20.0);
  }
  return gains;
}

std::vector<TAllophoneRow> BuiltInTable() {
  std::istringstream in(kAllophoneTableText);
  return ReadAllophoneTable(in);
}

}  // namespace

TSmoothVoice::TSmoothVoice() : TSmoothVoice(BuiltInTable()) {}

TSmoothVoice::TSmoothVoice(std::vector<TAllophoneRow> rows)
    : FRows(InCodeOrder(std::move(rows))), FGains(Calibrate(FRows)) {}

TSmoothRendering::TSmoothRendering(const TSmoothVoice& voice, std::span<const Code> codes,
                                   const SmoothSettings& settings)
    : FPlan(codes, voice.Rows(), settings),
      FTracks(FPlan, voice.Rows(), voice.Gains()),
      FSynth(TSmoothVoice::kSampleRateHz, kNoiseSeed, kSpeakingStyle),
      FSampleCount(SampleCountOf(FPlan)) {}

std::size_t TSmoothRendering::SampleCountOf(const TSmoothPlan& plan) {
  if (plan.TotalMs() <= 0.0) return 0;
  return static_cast<std::size_t>(
      std::ceil((plan.TotalMs() + kRingOutMs) * TSmoothVoice::kSampleRateHz / 1000.0));
}

void TSmoothRendering::RenderNextBlock() {
  // The filters are set afresh every block; the sources move in a straight line through it.
  const TVoiceFrame start = FSynthNext == 0 ? FTracks.At(0.0) : FBlockEnd;
  FBlockEnd = FTracks.At(MsOfSample(FSynthNext + kBlockSamples));
  std::array<double, kBlockSamples> samples;
  FSynth.RenderBlock(start, FBlockEnd, samples);
  ToPcm16(samples.data(), FBlockPcm.data(), kBlockSamples);
  FSynthNext += kBlockSamples;
}

std::size_t TSmoothRendering::Render(std::span<std::int16_t> out) {
  std::size_t written = 0;
  while (written < out.size() && FNext < FSampleCount) {
    // The synthesizer's block gives the samples from kLatency before its first.
    while (FNext + TKlattSynth::kLatency >= FSynthNext) RenderNextBlock();
    const std::size_t at = FNext + TKlattSynth::kLatency - (FSynthNext - kBlockSamples);
    const std::size_t count =
        std::min({out.size() - written, kBlockSamples - at, FSampleCount - FNext});
    std::copy_n(FBlockPcm.begin() + at, count, out.begin() + written);
    written += count;
    FNext += count;
  }
  return written;
}

std::size_t TSmoothRendering::CodesDone() const {
  const double now = MsOfSample(FNext);
  const auto& segments = FPlan.Segments();
  return static_cast<std::size_t>(
      std::partition_point(segments.begin(), segments.end(),
                           [now](const TSegment& s) { return s.EndMs() <= now; }) -
      segments.begin());
}

}  // namespace tellora::voice

namespace tellora {

namespace {

// The voice of the table built into the library, calibrated once, when it is first needed.
const voice::TSmoothVoice& BuiltInSmoothVoice() {
  static const voice::TSmoothVoice kVoice;
  return kVoice;
}

class TSmoothVoiceRendering final : public Rendering {
 public:
  TSmoothVoiceRendering(std::span<const Code> codes, const SmoothSettings& settings)
      : FRendering(BuiltInSmoothVoice(), codes, settings) {}

  PcmFormat Format() const override { return {voice::TSmoothVoice::kSampleRateHz, 1}; }
  std::size_t Render(std::span<std::int16_t> out) override { return FRendering.Render(out); }
  std::size_t CodesDone() const override { return FRendering.CodesDone(); }
  std::size_t CodeCount() const override { return FRendering.CodeCount(); }

 private:
  voice::TSmoothRendering FRendering;
};

void CheckRange(double value, double least, double most, const char* what, const char* unit) {
  if (value >= least && value <= most) return;
  std::ostringstream message;
  message << "the smooth voice's " << what << " must be " << least << " to " << most << ' ' << unit
          << ", not " << value;
  throw std::out_of_range(message.str());
}

}  // namespace

SmoothVoice::SmoothVoice(const SmoothSettings& settings) : FSettings(settings) {
  CheckRange(settings.rateWpm, SmoothSettings::kMinRateWpm, SmoothSettings::kMaxRateWpm, "rate",
             "words a minute");
  CheckRange(settings.pitchHz, SmoothSettings::kMinPitchHz, SmoothSettings::kMaxPitchHz, "pitch",
             "Hz");
}

PcmFormat SmoothVoice::Format() const { return {voice::TSmoothVoice::kSampleRateHz, 1}; }

std::unique_ptr<Rendering> SmoothVoice::Start(std::span<const Code> codes) const {
  return std::make_unique<TSmoothVoiceRendering>(codes, FSettings);
}

std::uint64_t SmoothVoice::FrameCount(std::span<const Code> codes) const {
  return voice::TSmoothRendering::SampleCountOf(
      voice::TSmoothPlan(codes, BuiltInSmoothVoice().Rows(), FSettings));
}

}  // namespace tellora
