#pragma once
// Conversion of 16-bit PCM between rates and channel counts, for samples loaded into a voice.

#include <cstdint>
#include <span>
#include <vector>

#include "tellora/voice.hpp"

namespace tellora {

// Channels are mixed down to mono, repeated up from mono, or else taken in turn; the rate is
// changed by band-limited (windowed-sinc) interpolation, so nothing above the lower rate's
// Nyquist frequency folds back into the band. Same format in and out gives the samples unchanged.
std::vector<std::int16_t> ConvertPcm(std::span<const std::int16_t> samples, const PcmFormat& from,
                                     const PcmFormat& to);

}  // namespace tellora
