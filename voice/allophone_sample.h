#pragma once
// One allophone's sample: synthesized from its row, set to its level, and faded in and out so
// that samples played end to end join without a click.

#include <cstdint>
#include <vector>

#include "allophone_table.h"

namespace tellora::voice {

inline constexpr int kSampleRateHz = 22050;
// RMS of the loudest stretch of a vowel; the peaks of a vowel lie about 10 dB above it.
inline constexpr double kVowelLevelDbfs = -18.0;
inline constexpr double kLoudnessWindowMs = 20.0;
inline constexpr double kEdgeFadeMs = 4.0;

// Chips measured on real hardware speak most allophones in two thirds to three quarters of
// the data sheet's time, and the data sheet's figures make a slow, drawling voice. Every sound
// plays at this share of the table's (data-sheet) duration but pauses, and stops and
// affricates, whose closure parts them from the sound before: shortened too, they were heard
// less well.
inline constexpr double kSoundTempo = 2.0 / 3.0;

// How long the sample of a row plays, in ms.
int PlayedDurationMs(const TAllophoneRow& row);

// Number of samples in durationMs at kSampleRateHz.
int SampleCount(int durationMs);

// The 16-bit sample of a row; pauses are digital silence.
std::vector<std::int16_t> RenderAllophone(const TAllophoneRow& row);

// RMS of the loudest kLoudnessWindowMs stretch, in units of full scale.
double LoudestRms(const std::vector<double>& samples);

}  // namespace tellora::voice
