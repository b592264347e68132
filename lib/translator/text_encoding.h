#pragma once
// Reading UTF-8 text as the translator's 8-bit characters, one character at a time.

#include <cstddef>
#include <string_view>

#include "tellora/translator.hpp"

namespace tellora {

// Byte that stands for a character beyond Latin-1; it is named like "?".
inline constexpr unsigned char kUnrepresentable = 0xBF;

// Length of the valid UTF-8 sequence at the start of text, or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text);

// What one character of UTF-8 text reads as in the translator's 8-bit characters.
struct TLatin1Text {
  static constexpr std::size_t kMostBytes = 3;  // the ellipsis, as "..."
  unsigned char bytes[kMostBytes];
  std::size_t size;
};

// The UTF-8 character at p in 8-bit characters, stepping p over it: a character of Latin-1 as its
// byte; typographic punctuation as the ASCII it stands for (’ as ', “ as ", – as -, … as ...) and
// a Unicode space as a blank; any other character beyond Latin-1 as kUnrepresentable. A byte that
// starts no valid sequence is taken as it stands.
TLatin1Text Latin1Of(const char*& p, const char* end);

// Bytes of the first `characters` characters of text (all of it when shorter), and the number of
// characters of text, counted in the given encoding.
std::size_t BytesOfCharacters(std::string_view text, std::size_t characters, TextEncoding encoding);
std::size_t CharacterCount(std::string_view text, TextEncoding encoding);

}  // namespace tellora
