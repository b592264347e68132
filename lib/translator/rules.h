#pragma once
// Letter-to-sound rules: the data the rule engine walks.

#include "tellora/translator.hpp"

namespace tellora {

// left[match]right -> output. Contexts and output may be empty; match never is.
// A list ends with a rule whose match is nullptr.
using TRule = Rule;

// List 0: the blank, the apostrophe and punctuation.
extern const TRule kPunctuationRules[];

// Lists 1 to 26: the letters A to Z, indexed 0 to 25.
extern const TRule* const kLetterRules[26];

}  // namespace tellora
