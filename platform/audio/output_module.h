#pragma once
// Loading the sound output module (tellora-sdl-output.so) when sound is first needed.

#include <memory>

#include "tellora/player.hpp"

namespace tellora {

// Looks for the module next to the running program (the build tree), then in the tellora folder of
// the program's own library folder (an installation). Throws AudioOutputError naming the places
// tried when there is none, and SDL's own reason when it cannot be loaded.
std::unique_ptr<AudioOutput> LoadSoundOutput();

}  // namespace tellora
