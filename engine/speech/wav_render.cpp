#include "audio_library.h"
#include "sp0256emulator.h"

namespace tellora {

void TSP0256Emulator::RenderWav(const char*, const unsigned char*) {}

}  // namespace tellora
