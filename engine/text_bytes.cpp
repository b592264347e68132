/*
 * Turns text into one byte per character and lists code strings as hexadecimal. Valid UTF-8 is
 * decoded to Latin-1, but a single malformed sequence makes the whole text pass through byte for
 * byte.
 */
#include "text_bytes.h"

#include <cstdio>
#include <optional>

namespace tellora {

// Decodes the whole text as UTF-8 into Latin-1, or gives nothing when it is not valid UTF-8.
static std::optional<std::string> DecodeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      // C3 A9 gives (3 << 6) | 0x29 = 0xE9. Leads C0 and C1 are refused, as they could only spell
      // ASCII in two bytes.
      extra = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, cp = lead & 0x07;
    } else {
      return std::nullopt;
    }
    if (i + extra >= text.size() && extra > 0) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (c & 0x3F);
    }
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    // Lead F4 can still reach past 0x10FFFF, hence the upper bound.
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(static_cast<char>(cp <= 0xFF ? cp : kUnrepresentable));
    i += 1 + extra;
  }
  return out;
}

std::string ToEngineBytes(std::string_view text) {
  if (auto decoded = DecodeUtf8(text)) return *decoded;
  return std::string(text);
}

// Codes are stored one higher because 0 ends the string, so byte 1 prints as 0x00. The list keeps
// its trailing comma and space.
std::string HexList(const unsigned char* codes) {
  std::string list;
  char item[8];
  for (const unsigned char* p = codes; *p != 0; ++p) {
    std::snprintf(item, sizeof item, "0x%02X, ", *p - 1);
    list += item;
  }
  return list;
}

}  // namespace tellora
