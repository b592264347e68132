#pragma once
// Where the voice lives: the phonemes folder and the sample file of each allophone in it.

#include <array>
#include <string>

#include "speech/allophones.h"

namespace tellora {

// The phonemes folder: chosen when it is not empty (the user named it); otherwise the first
// folder that exists of ./phonemes, $TELLORA_PHONEMES and the installed voice. Empty when none.
std::string FindPhonemeFolder(const std::string& chosen);

// The folders that FindPhonemeFolder tries when nothing is chosen, for messages.
std::string PhonemeFolderCandidates();

// The sample file of each allophone in folder: "<NAME>.wav" matched without regard to case, the
// exact upper-case name first. A name that no file matches gets its upper-case file name.
std::array<std::string, kAllophoneCount> SampleFilePaths(const std::string& folder);

}  // namespace tellora
