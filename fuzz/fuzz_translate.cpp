// Translate on arbitrary bytes: it must end, leave a valid code string, write nothing to stderr
// but its own diagnostics, and give the same codes whatever was translated before.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "diagnostics.h"
#include "sp0256emulator.h"

using tellora::TSP0256Emulator;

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
  return 0;
}
