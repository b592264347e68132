#pragma once
// The SP0256-AL2 allophone inventory: 64 codes, numbered as on the chip.

#include "tellora/allophones.hpp"

namespace tellora {

// Names in code order; also the base names of the sample files.
extern const char* const kAllophoneNames[kAllophoneCount];

// The code of a name, letters compared without regard to case ("aa" and "AA").
std::optional<int> AllophoneByNameIgnoringCase(std::string_view name);

}  // namespace tellora
