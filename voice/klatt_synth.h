#pragma once
// A cascade/parallel formant synthesizer after Klatt (1980). Voicing and aspiration excite the
// cascade (nasal pole and zero, F5 down to F1, and fixed higher poles that carry the band above
// 4 kHz, which Klatt's 10 kHz synthesizer left out); frication excites the parallel formants F2 to F6 and the bypass, so that each noise
// peak has a level of its own. The sum goes through the radiation characteristic.

#include <cstdint>
#include <vector>

#include "voice_frame.h"

namespace tellora::voice {

class TKlattSynth {
 public:
  static constexpr double kNasalBandwidthHz = 100.0;
  static constexpr TFormant kCascadeHighPoles[3] = {{4950.0, 300.0}, {6000.0, 350.0}, {7000.0, 400.0}};
  static constexpr TFormant kParallelF6 = {6500.0, 1000.0};
  // The cascade's ten poles fall off faster above 4 kHz than a natural voice does; a first-order
  // emphasis y = x - k x[n-1] on the cascade output lifts 5 kHz by about 11 dB against 500 Hz.
  static constexpr double kCascadeEmphasis = 0.7;
  static constexpr double kQuasiSineBandwidthHz = 200.0;

  TKlattSynth(double sampleRateHz, std::uint32_t seed);

  // Renders sampleCount samples from frames spaced kFrameMs apart; past the last frame the
  // last one holds. Output is in arbitrary units; the caller sets the level. Where asked, the
  // index of every sample at which a glottal pulse begins (the glottis opens) is added to
  // pulseStarts.
  std::vector<double> Render(const std::vector<TVoiceFrame>& frames, int sampleCount,
                             std::vector<int>* pulseStarts = nullptr);

 private:
  double FSampleRateHz;
  std::uint32_t FSeed;
};

}  // namespace tellora::voice
