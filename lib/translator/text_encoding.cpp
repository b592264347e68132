/*
 * Sorts bytes into characters for the translator, whose own characters are 8 bits wide. The strict
 * UTF-8 check in Utf8SequenceLength carries the rest: one failure makes DetectEncoding take the
 * whole text for Latin-1, and the counting and cutting functions step by the lengths it gives.
 * Where it finds no sequence they step over one byte, so each loop moves on and no cut falls
 * inside a valid character. Nothing is kept between calls; Latin1Of and NextPiece advance the
 * caller's own position instead.
 */
#include "translator/text_encoding.h"

#include <algorithm>

#include "tellora/translator.hpp"

namespace tellora {

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) return 1;
  // C0 and C1 are left out because they could only begin overlong two-byte forms, which is why the
  // overlong test below looks at longer sequences alone.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() <= extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Each character has one accepted spelling: E0 80 AF decodes to 0x2F, below 0x800, and is
  // refused. Surrogates are refused too.
  const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return extra + 1;
}

namespace {

// Characters beyond Latin-1 that pasted text is full of, and what they read as.
struct TTypographic {
  char32_t first, last;
  const char* ascii;
};

// clang-format off
constexpr TTypographic kTypographic[] = {
    {0x00A0, 0x00A0, " "},  // no-break space
    {0x1680, 0x1680, " "},  // ogham space mark
    {0x2000, 0x200A, " "},  // en quad to hair space
    {0x2010, 0x2015, "-"},  // hyphen, non-breaking hyphen, figure dash, en dash, em dash, bar
    {0x2018, 0x201B, "'"},  // ‘ ’ ‚ ‛
    {0x201C, 0x201F, "\""},  // “ ” „ ‟
    {0x2026, 0x2026, "..."},
    {0x202F, 0x202F, " "},  // narrow no-break space
    {0x205F, 0x205F, " "},  // medium mathematical space
    {0x2212, 0x2212, "-"},  // minus sign
    {0x3000, 0x3000, " "},  // ideographic space
};
// clang-format on

TLatin1Text OneByte(unsigned char byte) { return {{byte}, 1}; }

}  // namespace

// Needs p < end, since the lead byte is read even when no sequence is found.
TLatin1Text Latin1Of(const char*& p, const char* end) {
  const std::size_t length = Utf8SequenceLength({p, static_cast<std::size_t>(end - p)});
  const auto lead = static_cast<unsigned char>(*p);
  if (length <= 1) {
    ++p;
    return OneByte(lead);
  }
  // The shift leaves the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(p[k]) & 0x3F);
  p += length;
  for (const TTypographic& mark : kTypographic) {
    if (cp < mark.first || cp > mark.last) continue;
    TLatin1Text text{{}, 0};
    for (const char* c = mark.ascii; *c != '\0'; ++c)
      text.bytes[text.size++] = static_cast<unsigned char>(*c);
    return text;
  }
  // C3 A9 is U+00E9 and gives byte E9; U+20AC is above 0xFF and in no range of the table, so it
  // gives kUnrepresentable.
  return OneByte(cp <= 0xFF ? static_cast<unsigned char>(cp) : kUnrepresentable);
}

TextEncoding DetectEncoding(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) return TextEncoding::Latin1;
    text.remove_prefix(length);
  }
  // Empty and pure ASCII text end up here as well.
  return TextEncoding::Utf8;
}

std::size_t BytesOfCharacters(std::string_view text, std::size_t characters,
                              TextEncoding encoding) {
  if (encoding == TextEncoding::Detect) encoding = DetectEncoding(text);
  if (encoding != TextEncoding::Utf8) return std::min(characters, text.size());
  std::size_t bytes = 0;
  for (std::size_t n = 0; n < characters && bytes < text.size(); ++n) {
    // A byte that begins no valid sequence counts as one character; without the minimum of 1 the
    // loop would stand still on it.
    bytes += std::max<std::size_t>(1, Utf8SequenceLength(text.substr(bytes)));
  }
  return bytes;
}

std::size_t CharacterCount(std::string_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::Detect) encoding = DetectEncoding(text);
  if (encoding != TextEncoding::Utf8) return text.size();
  std::size_t count = 0;
  for (std::size_t bytes = 0; bytes < text.size(); ++count) {
    bytes += std::max<std::size_t>(1, Utf8SequenceLength(text.substr(bytes)));
  }
  return count;
}

std::string_view NextPiece(std::string_view& text, TextEncoding encoding) {
  const std::size_t limit = BytesOfCharacters(text, kPieceCharacters, encoding);
  if (limit == text.size()) {
    const std::string_view piece = text;
    text = {};
    return piece;
  }
  // A blank right after the limit still leaves a piece of full length before it.
  const std::size_t blank = text.rfind(' ', limit);
  // A blank at position 0 is no place to cut: the piece would be empty. The text is then cut at
  // the limit, even within a word.
  const bool atBlank = blank != std::string_view::npos && blank != 0;
  const std::size_t end = atBlank ? blank : limit;
  const std::string_view piece = text.substr(0, end);
  // The blank at the cut belongs to neither piece.
  text.remove_prefix(atBlank ? end + 1 : end);
  return piece;
}

}  // namespace tellora
