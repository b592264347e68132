#pragma once
// Reading UTF-8 text as the translator's 8-bit characters, one character at a time.

#include <cstddef>
#include <string_view>

namespace tellora {

// Byte that stands for a character beyond Latin-1; it is named like "?".
inline constexpr unsigned char kUnrepresentable = 0xBF;

// Length of the valid UTF-8 sequence at the start of text, or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text);

// The Latin-1 byte of the UTF-8 character at p (kUnrepresentable beyond Latin-1), stepping p over
// it. A byte that starts no valid sequence is taken as it stands.
unsigned char Latin1Of(const char*& p, const char* end);

}  // namespace tellora
