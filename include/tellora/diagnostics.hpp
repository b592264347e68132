#pragma once
#if __cplusplus < 202002L
#error \
    "The C++ headers of libtellora need C++20: compile with -std=c++20 (C and older C++ can use the C API of <tellora/tellora.h>)"
#endif
// The translator never stops on bad input: it says what it could not do, one line at a time,
// and goes on. Those lines go to a sink; by default to standard error.

#include <cstddef>
#include <string_view>

#include "tellora/export.h"

namespace tellora {

enum class DiagnosticKind {
  UnknownToken,     // Phoneme "YY" in string "AYdAXlYYY" not in allophone table!
  NoRule,           // Error: Can't find rule for: '5' in "5 "
  BadLeftContext,   // Bad char in left rule: '%'
  BadRightContext,  // Bad char in right rule:'*'
  CodeStringFull,   // Code string full: codes after the first 254 are dropped.
  RuleFired,        // only while tracing: ␣[HE]L -> "hEH"
  WordSource,       // only while tracing: WIND: dictionary, W IH1 N D
  UserWords,        // a line of a words file that was skipped: words.txt:3: "x-ray" is not a word
};

// Lines are formatted into a fixed buffer, since translating allocates nothing: a longer line
// (one that quotes a long notation string) is cut to this many bytes.
inline constexpr std::size_t kLongestDiagnosticLine = 1023;

class TELLORA_API DiagnosticSink {
 public:
  virtual ~DiagnosticSink() = default;
  // line has no line feed. It is only valid during the call. Called while translating, so
  // a sink that wants translation free of allocation must not allocate either.
  virtual void Report(DiagnosticKind kind, std::string_view line) = 0;
};

// Writes each line and a line feed to standard error.
TELLORA_API DiagnosticSink& StandardErrorSink();

}  // namespace tellora
