#pragma once
// The sample file of each allophone in a voice's folder.

#include <array>
#include <string>

#include "speech/allophones.h"

namespace tellora {

// "<NAME>.wav" matched without regard to case, the exact upper-case name first. A name that no
// file matches gets its upper-case file name.
std::array<std::string, kAllophoneCount> SampleFilePaths(const std::string& folder);

}  // namespace tellora
