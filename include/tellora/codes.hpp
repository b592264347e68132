#pragma once
// What the translator produces: allophone codes, each with a small note of where it came from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tellora/export.h"

namespace tellora {

struct Code {
  std::uint8_t allophone = 0;  // 0 to 63
  // The first code of a word (a word of text, a number word or a character's name).
  bool wordStart = false;
  // On the codes of a pause that punctuation made: the mark ('.', ',', '?', '!', ';', ':', '-');
  // 0 otherwise.
  char pause = 0;

  friend bool operator==(const Code&, const Code&) = default;
};

// The codes of one translation, in a buffer of fixed size: it never allocates. It holds at most
// 254 codes, as the chip's translator does; codes beyond that are dropped and Truncated() says so.
class CodeString {
 public:
  static constexpr std::size_t kCapacity = 254;

  std::size_t Size() const noexcept { return FSize; }
  bool Empty() const noexcept { return FSize == 0; }
  bool Full() const noexcept { return FSize == kCapacity; }
  bool Truncated() const noexcept { return FTruncated; }
  const Code& operator[](std::size_t i) const noexcept { return FCodes[i]; }
  const Code* begin() const noexcept { return FCodes.data(); }
  const Code* end() const noexcept { return FCodes.data() + FSize; }
  operator std::span<const Code>() const noexcept { return {FCodes.data(), FSize}; }

  void Clear() noexcept {
    FSize = 0;
    FTruncated = false;
  }
  // False, and the string marked truncated, when it is full.
  bool Append(const Code& code) noexcept {
    if (Full()) {
      FTruncated = true;
      return false;
    }
    FCodes[FSize++] = code;
    return true;
  }

 private:
  std::array<Code, kCapacity> FCodes{};
  std::size_t FSize = 0;
  bool FTruncated = false;
};

// The codes as "0x%02X, " each, the comma and blank after the last one too: "0x1B, 0x07, ".
TELLORA_API std::string HexList(std::span<const Code> codes);

}  // namespace tellora
