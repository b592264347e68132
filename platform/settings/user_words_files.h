#pragma once
// Where the user's own words come from: a file named on the command line, the file named by
// TELLORA_WORDS, and words.txt beside the options file.

#include <memory>
#include <string>
#include <vector>

#include "tellora/pronunciation.hpp"

namespace tellora {

// words.txt in the folder of the options file (DefaultIniPath()).
std::string DefaultWordsPath();

// The words of chosen (when not empty), of $TELLORA_WORDS (when set) and of DefaultWordsPath()
// (when it is there), a word of an earlier file taking precedence over the same word in a later
// one; null when they hold no word. Each line that cannot be read is told in problems as
// "FILE:LINE: what is wrong". Throws PronunciationError when chosen or the file of
// TELLORA_WORDS cannot be read, or words.txt is there but cannot be read.
std::shared_ptr<const UserWords> LoadUserWords(const std::string& chosen,
                                               std::vector<std::string>& problems);

}  // namespace tellora
