#pragma once
// The 64 allophones of the SP0256-AL2, numbered as on the chip: codes 0 to 4 are the pauses
// PA1 to PA5.

#include <optional>
#include <span>
#include <string_view>

#include "tellora/export.h"

namespace tellora {

inline constexpr int kAllophoneCount = 64;

struct AllophoneInfo {
  int code;         // 0 to 63
  const char* name;   // the chip's name, also the base name of a voice's sample file: "PA1", "AA"
  const char* token;  // how the phoneme notation writes it: "P1", "AA", "b"
  int durationMs;     // the data sheet's duration
};

// Every allophone, in code order.
TELLORA_API std::span<const AllophoneInfo, kAllophoneCount> Allophones();
// The allophone of a code; code must be 0 to 63.
TELLORA_API const AllophoneInfo& Allophone(int code);
// The code of a name, compared exactly ("AA", not "aa").
TELLORA_API std::optional<int> AllophoneByName(std::string_view name);

}  // namespace tellora
