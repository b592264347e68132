// AddNotation on arbitrary text: a valid code string, and only its own diagnostics on stderr.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "sp0256emulator.h"
#include "tellora/diagnostics.hpp"

using tellora::TSP0256Emulator;

namespace {

// Arbitrary notation may hold line feeds, and each diagnostic quotes the whole notation, so
// the diagnostics are read knowing that text: Phoneme "<1 or 2 bytes>" in string "<notation>"
// not in allophone table!, cut to the longest line, or the line of a full code string.
void CheckNotationDiagnostics(std::string_view captured, std::string_view notation) {
  constexpr std::string_view kUnknownHead = "Phoneme \"";
  while (!captured.empty()) {
    const std::size_t lineEnd = captured.find('\n');
    if (lineEnd != std::string_view::npos &&
        tellora::fuzz::MatchesFormat(tellora::fuzz::kCodeStringFullFormat,
                                     captured.substr(0, lineEnd))) {
      captured.remove_prefix(lineEnd + 1);
      continue;
    }
    std::size_t matched = 0;
    for (std::size_t token = 1; token <= 2 && matched == 0; ++token) {
      std::string line = std::string(kUnknownHead)
                             .append(captured.substr(kUnknownHead.size(), token))
                             .append("\" in string \"")
                             .append(notation)
                             .append("\" not in allophone table!");
      line.resize(std::min(line.size(), tellora::kLongestDiagnosticLine));
      line += '\n';
      if (captured.substr(0, line.size()) == line) matched = line.size();
    }
    if (matched == 0) tellora::fuzz::Fail("unknown text on stderr", captured);
    captured.remove_prefix(matched);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const char* notation = input.c_str();  // up to the first NUL, as AddNotation reads it
  TSP0256Emulator engine;
  {
    tellora::fuzz::TStderrCapture capture;
    engine.AddNotation(notation);
    CheckNotationDiagnostics(capture.Release(), notation);
  }
  tellora::fuzz::CheckCodeString(engine.GetCodes(), TSP0256Emulator::kCodeStringSize);
  return 0;
}
