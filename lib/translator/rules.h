#pragma once
// Letter-to-sound rules: the data the rule engine walks.

namespace tellora {

// A letter-to-sound rule: left[match]right -> output, contexts and output in the translator's
// symbols and phoneme notation. Contexts and output may be empty; match never is. A list ends
// with a rule whose match is nullptr.
struct TRule {
  const char* left;
  const char* match;
  const char* right;
  const char* output;
};

// List 0: the blank, the apostrophe and punctuation.
extern const TRule kPunctuationRules[];

// Lists 1 to 26: the letters A to Z, indexed 0 to 25.
extern const TRule* const kLetterRules[26];

}  // namespace tellora
