#include "audio_library.h"
#include "sp0256emulator.h"

namespace tellora {

TSP0256Emulator::TSP0256Emulator(TAudioLibrary* audio, std::string phonemeFolder)
    : FAudio(audio), FPhonemeFolder(std::move(phonemeFolder)) {
  FCodes[0] = 0;
}

TSP0256Emulator::~TSP0256Emulator() = default;

void TSP0256Emulator::Speak(const unsigned char*) {}
void TSP0256Emulator::TestPhonemes() {}

}  // namespace tellora
