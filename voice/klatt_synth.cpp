/*
 * Turns a series of voice parameter frames into samples, one sample at a time. For each sample the
 * two nearest frames are blended, the filters are retuned, and one step of the glottal source and
 * one of the noise source are drawn. The cascade and the parallel branch filter these separately,
 * and their sum is differenced to give the output. The sources and filters are built inside
 * Render, so they carry nothing from one call to the next, and within a call the samples must be
 * computed in order.
 */
#include "klatt_synth.h"

#include <algorithm>
#include <array>

#include "glottal_source.h"
#include "noise_source.h"
#include "resonator.h"

namespace tellora::voice {

namespace {

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// Blends field by field: f0 going from 100 to 120 Hz gives 105 at t = 0.25. A field added to
// TVoiceFrame needs a line here too, or it keeps its default value between frames.
TVoiceFrame Interpolate(const TVoiceFrame& a, const TVoiceFrame& b, double t) {
  TVoiceFrame f;
  f.f0Hz = Lerp(a.f0Hz, b.f0Hz, t);
  f.voicingGain = Lerp(a.voicingGain, b.voicingGain, t);
  f.quasiSineGain = Lerp(a.quasiSineGain, b.quasiSineGain, t);
  f.aspirationGain = Lerp(a.aspirationGain, b.aspirationGain, t);
  f.fricationGain = Lerp(a.fricationGain, b.fricationGain, t);
  for (int i = 0; i < 5; ++i) {
    f.formants[i].frequencyHz = Lerp(a.formants[i].frequencyHz, b.formants[i].frequencyHz, t);
    f.formants[i].bandwidthHz = Lerp(a.formants[i].bandwidthHz, b.formants[i].bandwidthHz, t);
    f.parallelGains[i] = Lerp(a.parallelGains[i], b.parallelGains[i], t);
  }
  f.nasalPoleHz = Lerp(a.nasalPoleHz, b.nasalPoleHz, t);
  f.nasalZeroHz = Lerp(a.nasalZeroHz, b.nasalZeroHz, t);
  f.bypassGain = Lerp(a.bypassGain, b.bypassGain, t);
  return f;
}

}  // namespace

TKlattSynth::TKlattSynth(double sampleRateHz, std::uint32_t seed)
    : FSampleRateHz(sampleRateHz), FSeed(seed) {}

std::vector<double> TKlattSynth::Render(const std::vector<TVoiceFrame>& frames, int sampleCount,
                                        std::vector<int>* pulseStarts) {
  std::vector<double> out(static_cast<size_t>(std::max(sampleCount, 0)), 0.0);
  // Without frames the result is silence of the requested length. Returning here also keeps
  // frames.size() - 1 below from wrapping round.
  if (frames.empty()) return out;

  // The product wraps modulo 2^32. Seed 0 gives the glottis 1 and the noise 0, so the two sources
  // start from different seeds.
  TGlottalSource glottis(FSampleRateHz, FSeed * 2654435761u + 1u);
  TNoiseSource noise(FSeed);
  TResonator quasiSine(FSampleRateHz);
  // Centred on 0 Hz, the resonator is a low-pass that rounds the glottal pulses towards a sine.
  // Its tuning is fixed, so it is set once outside the loop.
  quasiSine.Set(0.0, kQuasiSineBandwidthHz);
  TResonator nasalPole(FSampleRateHz);
  TAntiResonator nasalZero(FSampleRateHz);
  std::array<TResonator, 3> highPoles = {TResonator(FSampleRateHz), TResonator(FSampleRateHz),
                                         TResonator(FSampleRateHz)};
  for (int i = 0; i < 3; ++i) highPoles[i].Set(kCascadeHighPoles[i].frequencyHz, kCascadeHighPoles[i].bandwidthHz);
  std::array<TResonator, 5> cascade = {TResonator(FSampleRateHz), TResonator(FSampleRateHz),
                                       TResonator(FSampleRateHz), TResonator(FSampleRateHz),
                                       TResonator(FSampleRateHz)};
  std::array<TResonator, 5> parallel = cascade;  // F2 to F6
  double previous = 0.0;
  double previousCascade = 0.0;

  // This need not be a whole number: 5 ms at 22050 Hz would be 110.25. The position is therefore
  // computed afresh from n, and no rounding error builds up.
  const double samplesPerFrame = kFrameMs * FSampleRateHz / 1000.0;
  const size_t lastFrame = frames.size() - 1;
  for (size_t n = 0; n < out.size(); ++n) {
    const double position = static_cast<double>(n) / samplesPerFrame;
    // With three frames, position 1.25 blends frames 1 and 2 at t = 0.25, and from position 2 on
    // frame 2 holds. The cap also keeps frames[k + 1] within the vector.
    const size_t k = std::min(static_cast<size_t>(position), lastFrame);
    const TVoiceFrame f = k == lastFrame ? frames[k]
                                         : Interpolate(frames[k], frames[k + 1], position - k);

    nasalPole.Set(f.nasalPoleHz, kNasalBandwidthHz);
    nasalZero.Set(f.nasalZeroHz, kNasalBandwidthHz);
    for (int i = 0; i < 5; ++i) cascade[i].Set(f.formants[i].frequencyHz, f.formants[i].bandwidthHz);
    for (int i = 0; i < 4; ++i) parallel[i].Set(f.formants[i + 1].frequencyHz, f.formants[i + 1].bandwidthHz);
    parallel[4].Set(kParallelF6.frequencyHz, kParallelF6.bandwidthHz);

    // Must be read before Step, which may open the glottis; only the change from closed to open
    // counts as a pulse start.
    const bool wasOpen = glottis.IsOpen();
    const double flow = glottis.Step(f.f0Hz);
    if (pulseStarts && !wasOpen && glottis.IsOpen()) pulseStarts->push_back(static_cast<int>(n));
    const bool voiced = f.voicingGain > 0.0 || f.quasiSineGain > 0.0;
    // Klatt halves the noise while the glottis is closed, so voiced noise comes in puffs.
    const double puff = voiced && !glottis.IsOpen() ? 0.5 : 1.0;
    // Drawn once per sample, so aspiration and frication share the same noise value and the same
    // puffs.
    const double noiseSample = noise.Step() * puff;

    double x = f.voicingGain * flow + f.quasiSineGain * quasiSine.Step(flow) +
               f.aspirationGain * noiseSample;
    x = nasalZero.Step(nasalPole.Step(x));
    for (TResonator& pole : highPoles) x = pole.Step(x);
    for (int i = 4; i >= 0; --i) x = cascade[i].Step(x);
    // A steady input of 1 comes out as 0.3, and one alternating between 1 and -1 swings to 1.7.
    // The value kept for the next sample is the one before emphasis.
    const double emphasized = x - kCascadeEmphasis * previousCascade;
    previousCascade = x;

    // Each parallel formant is scaled to unit gain at its peak, so A2..A6 set peak levels;
    // neighbours alternate in sign so that their skirts do not cancel between the peaks.
    const double frication = f.fricationGain * noiseSample;
    double parallelSum = f.bypassGain * frication;
    // These must match the frequencies the parallel resonators were tuned to above, index for
    // index, since the division by GainAt below relies on them.
    const double peakFrequency[5] = {f.formants[1].frequencyHz, f.formants[2].frequencyHz,
                                     f.formants[3].frequencyHz, f.formants[4].frequencyHz,
                                     kParallelF6.frequencyHz};
    for (int i = 0; i < 5; ++i) {
      const double y = parallel[i].Step(frication) / parallel[i].GainAt(peakFrequency[i]);
      parallelSum += (i % 2 == 0 ? 1.0 : -1.0) * f.parallelGains[i] * y;
    }

    const double summed = emphasized + parallelSum;
    // The first difference removes any constant part and favours high frequencies. It takes in
    // both branches, so it has to follow their sum.
    out[n] = summed - previous;  // radiation from the lips
    previous = summed;
  }
  return out;
}

}  // namespace tellora::voice
