#pragma once
#if __cplusplus < 202002L
#error \
    "The C++ headers of libtellora need C++20: compile with -std=c++20 (C and older C++ can use the C API of <tellora/tellora.h>)"
#endif
// What the translator produces: allophone codes, each with a small note of where it came from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tellora/export.h"

namespace tellora {

// Whether the syllable of a vowel is stressed, where the pronouncing dictionary says so.
enum class Stress : std::uint8_t {
  Unknown,  // not said: every code of the letter rules and of a user's word, and every consonant
  Unstressed,
  Stressed,
};

struct Code {
  std::uint8_t allophone = 0;  // 0 to 63
  // The first code of a word (a word of text, a number word or a character's name).
  bool wordStart = false;
  // On the codes of a pause that punctuation made: the mark ('.', ',', '?', '!', ';', ':', '-');
  // 0 otherwise.
  char pause = 0;
  // On the vowels (and the syllabic l) of a word that the pronouncing dictionary gave. Such a
  // word with no stressed vowel is a function word, said weak.
  Stress stress = Stress::Unknown;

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
// The allophone names of the codes, one blank between them: "HH1 EH LL AX OW PA4".
TELLORA_API std::string NameList(std::span<const Code> codes);

// A word of a code list that is neither an allophone name nor a code of 0 to 63.
class TELLORA_API CodeListError : public std::invalid_argument {
 public:
  CodeListError(std::string word, std::vector<std::string> nearest);
  const std::string& Word() const noexcept { return FWord; }
  // The names closest to the word; empty when it was a number.
  const std::vector<std::string>& Nearest() const noexcept { return FNearest; }

 private:
  std::string FWord;
  std::vector<std::string> FNearest;
};

// Allophone codes written by hand, one word per code, separated by blanks or commas: names
// ("HH1 EH LL", in any case of letters), hexadecimal as HexList writes it ("0x1B, 0x07, ") or
// decimal ("27 7"), mixed as one likes. Throws CodeListError at the first word that is none of
// these; its message names the word and the nearest names.
TELLORA_API std::vector<Code> ParseCodeList(std::string_view text);

}  // namespace tellora
