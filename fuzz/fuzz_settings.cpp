// The serial settings loader on arbitrary INI files. Loading must not fail; saving what was
// loaded must give a file that loads back the same, and must leave the file's other lines alone.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "diagnostics.h"
#include "serial_settings.h"

using tellora::fuzz::Fail;

namespace {

std::string gPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/tellora-fuzz-settings-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  gPath = std::string(folder) + "/tellora.ini";
  std::atexit([] {
    std::remove(gPath.c_str());
    rmdir(gPath.substr(0, gPath.rfind('/')).c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::ofstream(gPath, std::ios::binary | std::ios::trunc) << input;
  tellora::TIniFile ini(gPath);
  const tellora::TSerialSettings loaded = tellora::LoadSerialSettings(ini);
  if (!ini.Refusal().empty()) {
    // Too large to be an options file: read as none, and not written over.
    try {
      tellora::SaveSerialSettings(ini, loaded);
      Fail("a file that is not read was written over", input.substr(0, 64));
    } catch (const tellora::EIniWriteError&) {
    }
    return 0;
  }
  const std::string otherBefore = ini.ReadString("ProgramOptions", "EnableHardware", "<none>");
  try {
    tellora::SaveSerialSettings(ini, loaded);
  } catch (const tellora::EIniWriteError&) {
    Fail("a save into a writable folder failed", input);
  }
  if (!(tellora::LoadSerialSettings(ini) == loaded))
    Fail("settings changed by saving them unchanged", input);
  if (ini.ReadString("ProgramOptions", "EnableHardware", "<none>") != otherBefore) {
    Fail("saving the serial settings changed another section", input);
  }
  return 0;
}
