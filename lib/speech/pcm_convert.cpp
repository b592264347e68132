#include "speech/pcm_convert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tellora {

namespace {

// The kernel: sinc(x) under a Kaiser window, x in periods of the lower rate, |x| < kZeroCrossings.
// It is tabled finely and read by linear interpolation.
constexpr int kZeroCrossings = 32;
constexpr int kStepsPerCrossing = 512;
constexpr double kKaiserBeta = 9.0;
// The pass band ends a little below the lower Nyquist frequency, so that the band where the
// filter rolls off lies below it and nothing near it folds back.
constexpr double kPassBand = 0.94;

double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 30; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

using TKernel = std::array<double, kZeroCrossings * kStepsPerCrossing + 2>;

const TKernel& Kernel() {
  static const TKernel kernel = [] {
    TKernel table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      const double x = static_cast<double>(i) / kStepsPerCrossing;
      if (x >= kZeroCrossings) continue;
      const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double r = x / kZeroCrossings;
      table[i] = sinc * BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / BesselI0(kKaiserBeta);
    }
    return table;
  }();
  return kernel;
}

double KernelAt(double x) {
  x = std::abs(x) * kStepsPerCrossing;
  const auto i = static_cast<std::size_t>(x);
  if (i + 1 >= Kernel().size()) return 0.0;
  const double f = x - static_cast<double>(i);
  return Kernel()[i] * (1.0 - f) + Kernel()[i + 1] * f;
}

std::vector<double> Resample(const std::vector<double>& in, std::uint32_t fromHz,
                             std::uint32_t toHz) {
  const double step = static_cast<double>(fromHz) / toHz;       // input samples per output sample
  const double cutoff = kPassBand * std::min(1.0, 1.0 / step);  // of the input's Nyquist frequency
  const double reach = kZeroCrossings / cutoff;                 // input samples on each side
  const auto outCount = static_cast<std::size_t>(std::llround(in.size() / step));
  std::vector<double> out(outCount);
  for (std::size_t i = 0; i < outCount; ++i) {
    const double t = static_cast<double>(i) * step;
    const auto first = static_cast<long long>(std::max(0.0, std::ceil(t - reach)));
    const auto last = std::min(static_cast<long long>(in.size()) - 1,
                               static_cast<long long>(std::floor(t + reach)));
    double sum = 0.0;
    for (long long k = first; k <= last; ++k) sum += in[k] * KernelAt((t - k) * cutoff);
    out[i] = sum * cutoff;
  }
  return out;
}

// Channel c of the output, from the interleaved input.
std::vector<double> Channel(std::span<const std::int16_t> samples, std::uint32_t inChannels,
                            std::uint32_t outChannels, std::uint32_t c) {
  const std::size_t frames = samples.size() / inChannels;
  std::vector<double> channel(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    if (outChannels == 1) {
      double sum = 0.0;
      for (std::uint32_t k = 0; k < inChannels; ++k) sum += samples[f * inChannels + k];
      channel[f] = sum / inChannels;
    } else {
      channel[f] = samples[f * inChannels + c % inChannels];
    }
  }
  return channel;
}

}  // namespace

std::vector<std::int16_t> ConvertPcm(std::span<const std::int16_t> samples, const PcmFormat& from,
                                     const PcmFormat& to) {
  if (from == to) return {samples.begin(), samples.end()};
  std::vector<std::int16_t> out;
  for (std::uint32_t c = 0; c < to.channels; ++c) {
    std::vector<double> channel = Channel(samples, from.channels, to.channels, c);
    if (from.rateHz != to.rateHz) channel = Resample(channel, from.rateHz, to.rateHz);
    out.resize(channel.size() * to.channels);
    for (std::size_t f = 0; f < channel.size(); ++f) {
      out[f * to.channels + c] =
          static_cast<std::int16_t>(std::clamp(std::lround(channel[f]), -32768L, 32767L));
    }
  }
  return out;
}

}  // namespace tellora
