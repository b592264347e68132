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
// With 8 Hz early in the vowel the listener missed three more words of the Harvard sentences in a
// hundred (ten noise seeds: 66.6 against 63.6 %, kept-apart sentences 58.0 against 54.4 %); the
// rhyme test loses about a point (79.1 against 78.0 %).
inline constexpr double kAccentHz = 20.0;
inline constexpr double kAccentPeak = 0.5;

// Fixed upper formants of a male voice. F4 is Klatt's (1980); his F5 at 3750 Hz sits 450 Hz above
// F4 and the two merge into one narrow peak near 3.5 kHz in every voiced sound. Higher and a
// little wider, as in men's speech, they stand apart (both voices judged on three noise seeds:
// the sample voice's rhyme tests 74.5 to 75.1 % and 68.8 to 69.7 % of other words, the smooth
// voice's 83.2 % unchanged and 85.9 to 87.1 %, its plain numbers 4.1 to 1.9 %; Harvard within a
// point for both).
inline constexpr TFormant kF4 = {3300.0, 250.0};
inline constexpr TFormant kF5 = {4300.0, 300.0};
inline constexpr double kNasalPoleHz = 270.0;

// Frames at 0, kFrameMs, ... up to and including the row's duration.
std::vector<TVoiceFrame> PlanFrames(const TAllophoneRow& row);

// Linear gain of a level on Klatt's dB scale: 60 dB is 1.0, 0 dB and below is off.
double GainOfDb(double db);

}  // namespace tellora::voice
