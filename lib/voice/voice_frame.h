#pragma once
// One parameter frame of the synthesizer. Frames come every kFrameMs; the synthesizer moves
// every value in a straight line from one frame to the next, sample by sample.

namespace tellora::voice {

inline constexpr double kFrameMs = 5.0;

struct TFormant {
  double frequencyHz = 500.0;
  double bandwidthHz = 100.0;
};

// Gains are linear: 1.0 stands for 60 dB on Klatt's amplitude scale, 0.0 is off.
struct TVoiceFrame {
  double f0Hz = 120.0;
  double tiltDb = 0.0;          // TL: the voicing's spectrum this much lower at 3 kHz
  double noiseCornerHz = 0.0;   // all noise through a two-pole low-pass there; 0: none
  double voicingGain = 0.0;     // AV: voicing through the cascade
  double quasiSineGain = 0.0;   // AVS: low-passed voicing, the voicebar of voiced obstruents
  double aspirationGain = 0.0;  // AH: noise through the cascade
  double fricationGain = 0.0;   // AF: noise through the parallel branch
  TFormant formants[5] = {{500, 60}, {1500, 90}, {2500, 150}, {3300, 250}, {3750, 200}};
  double nasalPoleHz = 270.0;
  double nasalZeroHz = 270.0;    // equal to the pole: the pair cancels outside nasals
  double parallelGains[5] = {};  // A2 to A6: the noise spectrum of fricatives and bursts
  double bypassGain = 0.0;       // AB: flat noise that skips the parallel formants
};

// Sets the sources of f (pitch and gains, what TKlattSynth::SetSources reads) a share t (0 to 1)
// of the way from a to b, on a straight line; f's filters are left as they are.
inline void InterpolateSources(const TVoiceFrame& a, const TVoiceFrame& b, double t,
                               TVoiceFrame& f) {
  auto lerp = [t](double from, double to) { return from + (to - from) * t; };
  f.f0Hz = lerp(a.f0Hz, b.f0Hz);
  f.voicingGain = lerp(a.voicingGain, b.voicingGain);
  f.quasiSineGain = lerp(a.quasiSineGain, b.quasiSineGain);
  f.aspirationGain = lerp(a.aspirationGain, b.aspirationGain);
  f.fricationGain = lerp(a.fricationGain, b.fricationGain);
  for (int i = 0; i < 5; ++i) f.parallelGains[i] = lerp(a.parallelGains[i], b.parallelGains[i]);
  f.bypassGain = lerp(a.bypassGain, b.bypassGain);
}

// The frame a share t (0 to 1) of the way from a to b: every value on a straight line.
inline TVoiceFrame Interpolate(const TVoiceFrame& a, const TVoiceFrame& b, double t) {
  auto lerp = [t](double from, double to) { return from + (to - from) * t; };
  TVoiceFrame f;
  InterpolateSources(a, b, t, f);
  for (int i = 0; i < 5; ++i) {
    f.formants[i].frequencyHz = lerp(a.formants[i].frequencyHz, b.formants[i].frequencyHz);
    f.formants[i].bandwidthHz = lerp(a.formants[i].bandwidthHz, b.formants[i].bandwidthHz);
  }
  f.nasalPoleHz = lerp(a.nasalPoleHz, b.nasalPoleHz);
  f.nasalZeroHz = lerp(a.nasalZeroHz, b.nasalZeroHz);
  f.tiltDb = lerp(a.tiltDb, b.tiltDb);
  f.noiseCornerHz = lerp(a.noiseCornerHz, b.noiseCornerHz);
  return f;
}

}  // namespace tellora::voice
