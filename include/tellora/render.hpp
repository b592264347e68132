#pragma once
#if __cplusplus < 202002L
#error \
    "The C++ headers of libtellora need C++20: compile with -std=c++20 (C and older C++ can use the C API of <tellora/tellora.h>)"
#endif
// Rendering a code sequence all the way: through a callback, into a buffer, or into a WAV file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "tellora/codes.hpp"
#include "tellora/export.h"
#include "tellora/voice.hpp"

namespace tellora {

// The most sound a WAV file holds, in bytes: its RIFF size, the data's and 36 bytes of header,
// is a 32-bit number. Writing more fails with std::errc::value_too_large, and nothing is written.
inline constexpr std::uint64_t kMostWavDataBytes = 0xFFFFFFFFull - 36;

// Receives each chunk of interleaved samples; returns false to stop the rendering.
using PcmSink = std::function<bool(std::span<const std::int16_t> samples)>;

// Renders codes in chunks of at most chunkFrames frames. False when the sink stopped it.
TELLORA_API bool RenderTo(const Voice& voice, std::span<const Code> codes, const PcmSink& sink,
                          std::size_t chunkFrames = 1024);

TELLORA_API std::vector<std::int16_t> RenderToBuffer(const Voice& voice,
                                                     std::span<const Code> codes);

// Gives the codes of a long text piece by piece: fills codes with the next piece and returns
// true, or returns false once there is none. What it throws comes out of the rendering.
using CodeSource = std::function<bool(std::vector<Code>& codes)>;

// One rendering of every piece of source, end to end, as if the pieces were one sequence. Each
// piece is asked for when the one before it has been rendered, so that only one is held at a
// time; CodeCount() counts the codes of the pieces asked for so far.
TELLORA_API std::unique_ptr<Rendering> RenderPieces(const Voice& voice, CodeSource source);

// Test Phonemes: every allophone in code order, 0 to 63, each rendered on its own and heard to
// its end before the next begins, with nothing between them. For the sample voice that is its 64
// samples end to end; the smooth voice says each allophone apart, since in one utterance they
// would run together. CodeCount() is 64. Like Voice::Start, it keeps what it needs.
TELLORA_API std::unique_ptr<Rendering> RenderTestPhonemes(const Voice& voice);

// Called as the rendering goes on.
using RenderProgress = std::function<void(std::size_t codesDone, std::size_t codeCount)>;

// Writes the speech of codes as a 16-bit PCM WAV file in the voice's format, and returns why
// that failed. A regular file at path is replaced only by a complete file: on failure it stays
// as it was, and no temporary file is left behind; a replaced file keeps its permissions, a file
// the user may not write is refused (EACCES) as the shell's > refuses it, a symbolic link is
// followed to the file it names, and a file of several hard links keeps them all (it is rewritten
// in place, where a failure while copying can leave it incomplete). Anything else at path (a
// device, a FIFO) is written straight; when it cannot seek, the length for the header comes
// first from Voice::FrameCount.
TELLORA_API std::error_code WriteWavFile(const std::string& path, const Voice& voice,
                                         std::span<const Code> codes,
                                         const RenderProgress& progress = {});
// The same for the pieces of source, held one at a time when path can seek and all at once
// when it cannot.
TELLORA_API std::error_code WriteWavFile(const std::string& path, const Voice& voice,
                                         const CodeSource& source);
// The same onto a stream, such as standard output, the length from Voice::FrameCount.
TELLORA_API std::error_code WriteWav(std::ostream& out, const Voice& voice,
                                     std::span<const Code> codes);

}  // namespace tellora
