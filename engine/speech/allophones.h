#pragma once
// The SP0256-AL2 allophone inventory: 64 codes, numbered as on the chip.

#include "tellora/allophones.hpp"

namespace tellora {

// Names in code order; also the base names of the sample files.
extern const char* const kAllophoneNames[kAllophoneCount];

}  // namespace tellora
