#pragma once
// The SP0256-AL2 allophone inventory: 64 codes, numbered as on the chip.

#include <span>

#include "tellora/allophones.hpp"
#include "tellora/codes.hpp"

namespace tellora {

// Names in code order; also the base names of the sample files.
extern const char* const kAllophoneNames[kAllophoneCount];

// The code of a name, letters compared without regard to case ("aa" and "AA").
std::optional<int> AllophoneByNameIgnoringCase(std::string_view name);

// Every voice speaks codes of 0 to 63 only: throws std::out_of_range naming the first code of 64
// or more and where it stands ("allophone code 64 at index 3 is not 0 to 63").
void CheckAllophoneCodes(std::span<const Code> codes);

}  // namespace tellora
