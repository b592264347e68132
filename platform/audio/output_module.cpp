/*
 * Finds the sound output's shared object near the running program, loads it with dlopen and wraps
 * its table of functions as an AudioOutput. The first candidate file that exists decides the
 * outcome: if it fails to load or to match, an exception ends the search and later places are not
 * tried. A non-zero status from open, write or drain becomes an AudioOutputError with the text
 * left in the wrapper's buffer.
 */
#include "output_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "output_module_abi.h"

namespace tellora {

namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleName = "tellora-sdl-output.so";
constexpr const char* kEntryName = "tellora_sound_output_module";

// Built from the executable's own path, so the working directory does not matter: /opt/a/bin/app
// gives /opt/a/bin first. Empty when the link cannot be read.
std::vector<fs::path> ModulePlaces() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path folder = program.parent_path();
  return {folder / kModuleName, folder / TELLORA_MODULE_DIR / kModuleName};
}

// The module's output seen as an AudioOutput: its failures come back as reasons and are thrown
// on this side of the edge.
class TModuleOutput final : public AudioOutput {
 public:
  // Takes over output, which the destructor hands back to the module; a copy would destroy it
  // twice.
  TModuleOutput(const tellora_sound_output_functions& module, tellora_sound_output* output)
      : FModule(module), FOutput(output) {}
  ~TModuleOutput() override { FModule.destroy(FOutput); }
  TModuleOutput(const TModuleOutput&) = delete;
  TModuleOutput& operator=(const TModuleOutput&) = delete;

  void Open(const PcmFormat& format) override {
    Check(FModule.open(FOutput, format.rateHz, format.channels, FError, sizeof FError));
  }
  void Write(std::span<const std::int16_t> samples) override {
    // The length passed is in 16-bit values, not bytes.
    Check(FModule.write(FOutput, samples.data(), samples.size(), FError, sizeof FError));
  }
  void Drain() override { Check(FModule.drain(FOutput, FError, sizeof FError)); }
  void Stop() override { FModule.stop(FOutput); }

 private:
  // Refers to the module's own table, so the module must stay loaded while this object lives.
  const tellora_sound_output_functions& FModule;
  tellora_sound_output* FOutput;
  char FError[512] = {};

  void Check(int status) const {
    if (status != 0) throw AudioOutputError(FError);
  }
};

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
    // RTLD_NOW makes unresolved functions fail here instead of at a later call.
    void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
      throw AudioOutputError(std::string("cannot load the sound output: ") + ::dlerror());
    using TEntry = const tellora_sound_output_functions* (*)();
    const auto entry = reinterpret_cast<TEntry>(::dlsym(module, kEntryName));
    const tellora_sound_output_functions* functions = entry != nullptr ? entry() : nullptr;
    // The abi number is compared before any function in the table is called.
    if (functions == nullptr || functions->abi != TELLORA_SOUND_OUTPUT_ABI) {
      throw AudioOutputError(place.string() + " is not this version's sound output");
    }
    tellora_sound_output* output = functions->create();
    if (output == nullptr) throw AudioOutputError("out of memory for the sound output");
    return std::make_unique<TModuleOutput>(*functions, output);
  }
  throw AudioOutputError("the sound output " + std::string(kModuleName) +
                         " is not installed (looked at " + tried + ")");
}

}  // namespace tellora
