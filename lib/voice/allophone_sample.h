#pragma once
// One allophone's sample: synthesized from its row and set to its level. Samples are played end
// to end with nothing between them, so each is cut where the next can take over: a voiced edge at
// the start of a glottal pulse, where the flow is zero and only the last pulse's ringing is left,
// so that the pulses run on across a join at an even period; a voiceless edge after a short fade.

#include <cstdint>
#include <vector>

#include "voice/allophone_table.h"

namespace tellora::voice {

inline constexpr int kSampleRateHz = 22050;
// RMS of the loudest stretch of a vowel; the peaks of a vowel lie about 10 dB above it.
inline constexpr double kVowelLevelDbfs = -18.0;
inline constexpr double kLoudnessWindowMs = 20.0;
// A voiced end fades out what is left of the ringing of its last pulse; a voiceless edge fades.
inline constexpr double kRingingFadeMs = 1.0;
inline constexpr double kNoiseEdgeFadeMs = 4.0;
// Room past the nominal end for the pulse that ends a voiced sample.
inline constexpr double kLongestPeriodMs = 10.0;

// Chips measured on real hardware speak most allophones in two thirds to three quarters of
// the data sheet's time, and the data sheet's figures make a slow, drawling voice. Every sound
// and pause plays at this share of the table's (data-sheet) duration but stops and affricates,
// whose closure parts them from the sound before: shortened too, they were heard less well.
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
