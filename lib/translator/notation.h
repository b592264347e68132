#pragma once
// The phoneme notation in which every pronunciation of the translator is written.

namespace tellora {

struct TNotationEntry {
  const char* token;  // one character, or two when the first is an upper-case letter
  int code;           // allophone code 0 to 63
};

inline constexpr int kNotationEntryCount = 66;
extern const TNotationEntry kNotationTable[kNotationEntryCount];

// The allophone code of a token, or -1 when the notation has no such token.
int LookUpToken(const char* token, int length);

}  // namespace tellora
