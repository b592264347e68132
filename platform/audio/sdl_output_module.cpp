// tellora-sdl-output.so: the SDL sound output as a module, which the command opens only when it
// plays sound, so that its other commands start without loading SDL.
#include "sdl_output.h"

// Its one export: a new output, which the caller owns.
extern "C" __attribute__((visibility("default"))) tellora::AudioOutput* tellora_new_sdl_output() {
  return new tellora::TSdlOutput;
}
