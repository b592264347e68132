#pragma once
// The smooth voice: a code sequence spoken as one continuous utterance by the formant
// synthesizer, from the targets of the allophone table, with transitions, rhythm and intonation.
// A rendering is made in pieces of any size, with memory that does not grow with its length.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "voice/allophone_table.h"
#include "voice/klatt_synth.h"
#include "voice/smooth_plan.h"
#include "voice/smooth_tracks.h"

namespace tellora::voice {

class TSmoothVoice {
 public:
  static constexpr std::uint32_t kSampleRateHz = 22050;

  // The voice of the allophone table built into the program.
  TSmoothVoice();
  // The voice of a table of 64 rows, in any order; throws ETableError otherwise.
  explicit TSmoothVoice(std::vector<TAllophoneRow> rows);

  std::span<const TAllophoneRow> Rows() const { return FRows; }
  // Per allophone: what its source levels are multiplied by, so that each sounds as loud as its
  // row says against the vowels.
  const std::array<TSourceGains, 64>& Gains() const { return FGains; }

 private:
  std::vector<TAllophoneRow> FRows;  // in code order
  std::array<TSourceGains, 64> FGains{};
};

class TSmoothRendering {
 public:
  // The voice must outlive the rendering; the codes are copied.
  TSmoothRendering(const TSmoothVoice& voice, std::span<const Code> codes,
                   const SmoothSettings& settings = {});
  TSmoothRendering(const TSmoothRendering&) = delete;
  TSmoothRendering& operator=(const TSmoothRendering&) = delete;

  // Writes the next samples into out, as many as fit; gives how many, 0 once all are written.
  std::size_t Render(std::span<std::int16_t> out);

  std::size_t SampleCount() const { return FSampleCount; }
  // The samples a rendering of plan makes.
  static std::size_t SampleCountOf(const TSmoothPlan& plan);
  // How many of the codes have been spoken completely.
  std::size_t CodesDone() const;
  std::size_t CodeCount() const { return FPlan.Segments().size(); }
  const TSmoothPlan& Plan() const { return FPlan; }

 private:
  TSmoothPlan FPlan;
  TSmoothTracks FTracks;
  TKlattSynth FSynth;
  std::size_t FSampleCount;
  std::size_t FNext = 0;  // the next sample to make
  // The parameters are worked out afresh every block of this many samples (2.9 ms), still
  // more often than the 5 ms frames of Klatt's synthesizer; the sources move sample by sample.
  static constexpr std::size_t kBlockSamples = 64;
  std::size_t FSynthNext = 0;  // the first sample of the synthesizer's next block
  TVoiceFrame FBlockEnd;       // the parameters at the end of its last block
  std::array<std::int16_t, kBlockSamples> FBlockPcm{};  // the samples its last block gave

  void RenderNextBlock();
};

}  // namespace tellora::voice
