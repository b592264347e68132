#pragma once
// Turns a table row into the synthesizer's frames: when the voicing, the noise and the burst
// come and go, and how the formants glide, for each kind of sound.

#include <vector>

#include "voice/allophone_table.h"
#include "voice/voice_frame.h"

namespace tellora::voice {

// Every sample starts and ends on this pitch, so that the voice does not jump at a join.
inline constexpr double kJoinF0Hz = 120.0;
// Inside a vowel the pitch rises by kAccentHz, peaks at kAccentPeak of its length and falls back:
// every syllable carries a small accent, as no vowel of running speech is said on one flat pitch.
// A smaller rise, early in the vowel, left speech nearly on one pitch and less clear (the figures
// are in docs/history.md).
inline constexpr double kAccentHz = 20.0;
inline constexpr double kAccentPeak = 0.5;

// Fixed upper formants of a male voice. F4 is Klatt's (1980); his F5 at 3750 Hz sits 450 Hz above
// F4 and the two merge into one narrow peak near 3.5 kHz in every voiced sound. Higher and a
// little wider, as in men's speech, they stand apart.
inline constexpr TFormant kF4 = {3300.0, 250.0};
inline constexpr TFormant kF5 = {4300.0, 300.0};
inline constexpr double kNasalPoleHz = 270.0;

// Frames at 0, kFrameMs, ... up to and including the row's duration.
std::vector<TVoiceFrame> PlanFrames(const TAllophoneRow& row);

// Linear gain of a level on Klatt's dB scale: 60 dB is 1.0, 0 dB and below is off.
double GainOfDb(double db);

}  // namespace tellora::voice
