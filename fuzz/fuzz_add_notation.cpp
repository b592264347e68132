// AddNotation on arbitrary text: a valid code string, and only its own diagnostics on stderr.
#include <cstddef>
#include <cstdint>
#include <string>

#include "diagnostics.h"
#include "sp0256emulator.h"

using tellora::TSP0256Emulator;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string notation(reinterpret_cast<const char*>(data), size);
  TSP0256Emulator engine;
  {
    tellora::fuzz::TStderrCapture capture;
    engine.AddNotation(notation.c_str());
    tellora::fuzz::CheckDiagnostics(capture.Release());
  }
  tellora::fuzz::CheckCodeString(engine.GetCodes(), TSP0256Emulator::kCodeStringSize);
  return 0;
}
