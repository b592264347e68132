#pragma once
// CMU phones to SP0256-AL2 allophones, with the variant that each phone's place in the word asks
// for, after the usage notes of the chip's data sheet.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tellora/codes.hpp"

namespace tellora {

struct TMappedCode {
  std::uint8_t allophone = 0;
  Stress stress = Stress::Unknown;
};

// The longest word the mapping takes, in phones; the phones after it are dropped. A phone gives
// at most two allophones.
inline constexpr std::size_t kMostPhones = 48;
inline constexpr std::size_t kMostMappedCodes = 2 * kMostPhones;

// Writes the allophones of one word's phones ("W IH1 N D") to out, which holds
// kMostMappedCodes; gives how many. A token that is no CMU phone is passed over. Allocates
// nothing.
std::size_t MapPhones(std::string_view phones, TMappedCode* out);

}  // namespace tellora
