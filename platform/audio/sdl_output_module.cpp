// tellora-sdl-output.so: the SDL sound output as a module, which the command opens only when it
// plays sound, so that its other commands start without loading SDL. Nothing but C passes its
// edge (see output_module_abi.h): exceptions end here and become a reason.
#include <cstring>
#include <exception>
#include <span>

#include "output_module_abi.h"
#include "sdl_output.h"

struct tellora_sound_output {
  tellora::TSdlOutput sdl;
};

namespace {

void Tell(const char* reason, char* error, std::size_t errorSize) {
  if (errorSize == 0) return;
  std::strncpy(error, reason, errorSize - 1);
  error[errorSize - 1] = '\0';
}

template <typename Call>
int Reporting(char* error, std::size_t errorSize, Call call) {
  try {
    call();
    return 0;
  } catch (const std::exception& failure) {
    Tell(failure.what(), error, errorSize);
  } catch (...) {
    Tell("the sound output failed", error, errorSize);
  }
  return 1;
}

tellora_sound_output* Create() { return new (std::nothrow) tellora_sound_output; }

void Destroy(tellora_sound_output* output) { delete output; }

int Open(tellora_sound_output* output, std::uint32_t rateHz, std::uint32_t channels, char* error,
         std::size_t errorSize) {
  return Reporting(error, errorSize, [&] { output->sdl.Open({rateHz, channels}); });
}

int Write(tellora_sound_output* output, const std::int16_t* samples, std::size_t count, char* error,
          std::size_t errorSize) {
  return Reporting(error, errorSize, [&] { output->sdl.Write(std::span(samples, count)); });
}

int Drain(tellora_sound_output* output, char* error, std::size_t errorSize) {
  return Reporting(error, errorSize, [&] { output->sdl.Drain(); });
}

void Stop(tellora_sound_output* output) { output->sdl.Stop(); }

// clang-format off
constexpr tellora_sound_output_functions kFunctions = {
    TELLORA_SOUND_OUTPUT_ABI, Create, Destroy, Open, Write, Drain, Stop,
};
// clang-format on

}  // namespace

extern "C" __attribute__((visibility("default"))) const tellora_sound_output_functions*
tellora_sound_output_module() {
  return &kFunctions;
}
