#include "output_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tellora {

namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleName = "tellora-sdl-output.so";
constexpr const char* kEntryName = "tellora_new_sdl_output";

std::vector<fs::path> ModulePlaces() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path folder = program.parent_path();
  return {folder / kModuleName, folder / TELLORA_MODULE_DIR / kModuleName};
}

}  // namespace

// The module stays loaded for the rest of the run: outputs made by it may live until the end.
std::unique_ptr<AudioOutput> LoadSoundOutput() {
  std::string tried;
  for (const fs::path& place : ModulePlaces()) {
    std::error_code ec;
    if (!fs::exists(place, ec)) {
      tried += (tried.empty() ? "" : ", ") + place.lexically_normal().string();
      continue;
    }
    void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) throw AudioOutputError(std::string("cannot load the sound output: ") + ::dlerror());
    using TEntry = AudioOutput* (*)();
    const auto entry = reinterpret_cast<TEntry>(::dlsym(module, kEntryName));
    if (entry == nullptr) throw AudioOutputError(place.string() + " is not Tellora's sound output");
    return std::unique_ptr<AudioOutput>(entry());
  }
  throw AudioOutputError("the sound output " + std::string(kModuleName) + " is not installed (looked at " + tried + ")");
}

}  // namespace tellora
