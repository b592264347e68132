#pragma once
// Character classes of plain ASCII. Window values above 0x7F are negative and in no class.

#include <cstdint>

namespace tellora {

constexpr bool IsUpperCase(std::int32_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLowerCase(std::int32_t c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsLetter(std::int32_t c) { return IsUpperCase(c) || IsLowerCase(c); }
constexpr bool IsDigit(std::int32_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsWhiteSpace(std::int32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr std::int32_t ToUpperCase(std::int32_t c) { return IsLowerCase(c) ? c - 'a' + 'A' : c; }

}  // namespace tellora
