#pragma once
// Conversions between user text and the engine's 8-bit bytes, and the hex form of a code string.

#include <string>
#include <string_view>

namespace tellora {

// Byte that stands for a character outside Latin-1; it is named like "?".
inline constexpr unsigned char kUnrepresentable = 0xBF;

// Valid UTF-8 becomes Latin-1 bytes (characters beyond Latin-1 become kUnrepresentable);
// any other text passes unchanged, so Latin-1 input and its UTF-8 form give the same bytes.
std::string ToEngineBytes(std::string_view text);

// "0x%02X, " per code (the byte minus 1), the comma and blank after the last code too.
std::string HexList(const unsigned char* codes);

}  // namespace tellora
