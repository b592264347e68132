#pragma once
// Helpers shared by the engine tests: codes as vectors, and the codes a piece of notation gives.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sp0256emulator.h"
#include "tellora/diagnostics.hpp"

namespace tellora::test {

// The allophone codes of a code string (each byte minus 1).
inline std::vector<int> Codes(const unsigned char* codeString) {
  std::vector<int> codes;
  for (const unsigned char* p = codeString; *p != 0; ++p) codes.push_back(*p - 1);
  return codes;
}

inline std::vector<int> NotationCodes(const std::string& notation) {
  TSP0256Emulator engine;
  engine.Translate("");
  engine.AddNotation(notation.c_str());
  return Codes(engine.GetCodes());
}

inline std::vector<int> TranslationCodes(const std::string& text) {
  TSP0256Emulator engine;
  engine.Translate(text.c_str());
  return Codes(engine.GetCodes());
}

// The codes of several pieces, one after the other.
inline std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Keeps every diagnostic it is given.
class TRecordingSink final : public DiagnosticSink {
 public:
  std::vector<std::pair<DiagnosticKind, std::string>> lines;
  void Report(DiagnosticKind kind, std::string_view line) override {
    lines.emplace_back(kind, line);
  }
};

// What the translator writes on standard error while fn runs.
template <typename Fn>
std::string StderrOf(Fn fn) {
  testing::internal::CaptureStderr();
  fn();
  return testing::internal::GetCapturedStderr();
}

}  // namespace tellora::test
