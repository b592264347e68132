// Translate on arbitrary bytes: it must end, leave a valid code string, write nothing to stderr
// but its own diagnostics, and give the same codes whatever was translated before. Taken piece by
// piece, the whole text must be translated without a code dropped.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "diagnostics.h"
#include "sp0256emulator.h"
#include "tellora/translator.hpp"

using tellora::TSP0256Emulator;

namespace {

// The whole text piece by piece: every piece is taken off the front, and only a piece of one
// character may still hold more codes than fit, so no code is dropped otherwise.
void CheckPieces(const std::string_view whole) {
  std::string_view text = whole;
  tellora::fuzz::TStderrCapture capture;
  tellora::Translator translator;
  tellora::CodeString codes;
  const tellora::TextEncoding encoding = tellora::DetectEncoding(text);
  while (!text.empty()) {
    const std::size_t before = text.size();
    translator.TranslatePiece(text, codes, encoding);
    const std::size_t taken = before - text.size();
    if (taken == 0) tellora::fuzz::Fail("a piece that takes nothing", whole);
    // One character and the blank after it: at most four bytes and one.
    if (codes.Truncated() && taken > 5) tellora::fuzz::Fail("codes dropped from a piece", whole);
  }
  tellora::fuzz::CheckDiagnostics(capture.Release());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text ends at the first NUL, as the caller's C string would.
  const std::string text(reinterpret_cast<const char*>(data), size);

  static TSP0256Emulator longLived;  // keeps whatever the previous inputs left behind
  TSP0256Emulator fresh;
  {
    tellora::fuzz::TStderrCapture capture;
    fresh.Translate(text.c_str());
    tellora::fuzz::CheckDiagnostics(capture.Release());
  }
  tellora::fuzz::CheckCodeString(fresh.GetCodes(), TSP0256Emulator::kCodeStringSize);

  {
    tellora::fuzz::TStderrCapture capture;
    longLived.Translate(text.c_str());
  }
  if (std::strcmp(reinterpret_cast<const char*>(longLived.GetCodes()),
                  reinterpret_cast<const char*>(fresh.GetCodes())) != 0) {
    tellora::fuzz::Fail("translation depends on the one before", text);
  }
  CheckPieces(text);
  return 0;
}
