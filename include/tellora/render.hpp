#pragma once
// Rendering a code sequence all the way: through a callback, into a buffer, or into a WAV file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "tellora/codes.hpp"
#include "tellora/export.h"
#include "tellora/voice.hpp"

namespace tellora {

// Receives each chunk of interleaved samples; returns false to stop the rendering.
using PcmSink = std::function<bool(std::span<const std::int16_t> samples)>;

// Renders codes in chunks of at most chunkFrames frames. False when the sink stopped it.
TELLORA_API bool RenderTo(const Voice& voice, std::span<const Code> codes, const PcmSink& sink,
                          std::size_t chunkFrames = 1024);

TELLORA_API std::vector<std::int16_t> RenderToBuffer(const Voice& voice, std::span<const Code> codes);

// Called as the rendering goes on.
using RenderProgress = std::function<void(std::size_t codesDone, std::size_t codeCount)>;

// Writes the speech of codes as a 16-bit PCM WAV file in the voice's format. The file at path is
// replaced only by a complete file: on failure it stays as it was, and the reason is returned.
TELLORA_API std::error_code WriteWavFile(const std::string& path, const Voice& voice,
                                         std::span<const Code> codes,
                                         const RenderProgress& progress = {});

}  // namespace tellora
