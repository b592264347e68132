#pragma once
// The two filter blocks of a formant synthesizer (Klatt 1980), each a second-order section.
// Setting a section costs an exp and a cos, many times what running it for a sample costs, and
// a voice sets its sections far more often than their frequencies and bandwidths change: each
// block keeps the values it was last set from, and computes afresh only what they change.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tellora::voice {

// The factors shared by both blocks, r = exp(-pi bw T) and cos(2 pi f T), each worked out again
// only when its own input changes.
class TPoleFactors {
 public:
  explicit TPoleFactors(double sampleRateHz) : FSampleRateHz(sampleRateHz) {}

  // Gives whether anything changed since the last call.
  bool Set(double frequencyHz, double bandwidthHz) {
    const double t = 1.0 / FSampleRateHz;
    const bool newBandwidth = bandwidthHz != FBandwidthHz;
    const bool newFrequency = frequencyHz != FFrequencyHz;
    if (newBandwidth) {
      FBandwidthHz = bandwidthHz;
      FR = std::exp(-std::numbers::pi * bandwidthHz * t);
    }
    if (newFrequency) {
      FFrequencyHz = frequencyHz;
      FCos = std::cos(2.0 * std::numbers::pi * frequencyHz * t);
    }
    return newBandwidth || newFrequency;
  }
  double R() const { return FR; }
  double Cos() const { return FCos; }

 private:
  double FSampleRateHz;
  // NaN: the first Set computes both.
  double FFrequencyHz = std::numeric_limits<double>::quiet_NaN();
  double FBandwidthHz = std::numeric_limits<double>::quiet_NaN();
  double FR = 0.0, FCos = 1.0;
};

// A resonator passes a band around its frequency:
//   y[n] = A x[n] + B y[n-1] + C y[n-2]
//   C = -exp(-2 pi bw T),  B = 2 exp(-pi bw T) cos(2 pi f T),  A = 1 - B - C
// A is chosen so that the gain at 0 Hz is 1; with frequency 0 the section is a low-pass.
class TResonator {
 public:
  explicit TResonator(double sampleRateHz) : FFactors(sampleRateHz) {}

  // Gives whether the coefficients changed.
  bool Set(double frequencyHz, double bandwidthHz) {
    if (!FFactors.Set(frequencyHz, bandwidthHz)) return false;
    const double r = FFactors.R();
    FC = -r * r;
    FB = 2.0 * r * FFactors.Cos();
    FA = 1.0 - FB - FC;
    return true;
  }

  // The coefficients of a resonator of the same rate, with the state of this one: a second
  // section at the same frequency and bandwidth costs no exp and cos of its own.
  void SetLike(const TResonator& other) {
    FFactors = other.FFactors;
    FA = other.FA;
    FB = other.FB;
    FC = other.FC;
  }

  double A() const { return FA; }
  double B() const { return FB; }
  double C() const { return FC; }

  double Step(double x) {
    const double y = FA * x + FB * FY1 + FC * FY2;
    FY2 = FY1;
    FY1 = y;
    return y;
  }

  // |H| at the section's own frequency, from the transfer function A / (1 - B z^-1 - C z^-2)
  // with cos w the one the coefficients were made from, and the double angle's from it.
  double PeakGain() const {
    const double c = FFactors.Cos();
    const double s = std::sqrt(std::max(0.0, 1.0 - c * c));
    const double re = 1.0 - FB * c - FC * (2.0 * c * c - 1.0);
    const double im = FB * s + FC * (2.0 * s * c);
    return std::abs(FA) / std::sqrt(re * re + im * im);
  }

 private:
  TPoleFactors FFactors;
  double FA = 1.0, FB = 0.0, FC = 0.0;
  double FY1 = 0.0, FY2 = 0.0;
};

// An antiresonator takes a band out (the nasal zero): the inverse of a resonator,
//   y[n] = A' x[n] + B' x[n-1] + C' x[n-2],  A' = 1/A,  B' = -B/A,  C' = -C/A
// with A, B, C computed as for the resonator, so the gain at 0 Hz is again 1.
class TAntiResonator {
 public:
  explicit TAntiResonator(double sampleRateHz) : FFactors(sampleRateHz) {}

  void Set(double frequencyHz, double bandwidthHz) {
    if (!FFactors.Set(frequencyHz, bandwidthHz)) return;
    const double r = FFactors.R();
    const double c = -r * r;
    const double b = 2.0 * r * FFactors.Cos();
    const double a = 1.0 - b - c;
    FA = 1.0 / a;
    FB = -b / a;
    FC = -c / a;
  }

  double A() const { return FA; }
  double B() const { return FB; }
  double C() const { return FC; }

  double Step(double x) {
    const double y = FA * x + FB * FX1 + FC * FX2;
    FX2 = FX1;
    FX1 = x;
    return y;
  }

 private:
  TPoleFactors FFactors;
  double FA = 1.0, FB = 0.0, FC = 0.0;
  double FX1 = 0.0, FX2 = 0.0;
};

}  // namespace tellora::voice
