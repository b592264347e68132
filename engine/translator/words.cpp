#include "sp0256emulator.h"

namespace tellora {

// Placeholder until words are read by the rules: letters are named one by one.
void TSP0256Emulator::ReadWord() {
  SpellChar(FWindow[0]);
  NextChar();
}

void TSP0256Emulator::ExpandTitle(const char*) {}
void TSP0256Emulator::SpellWord(const char*) {}

}  // namespace tellora
