#include "sp0256emulator.h"

namespace tellora {

// Placeholder until numbers are read as words: digits are named one by one.
void TSP0256Emulator::ReadNumber() {
  SpellChar(FWindow[0]);
  NextChar();
}

void TSP0256Emulator::ReadMoney() {
  SpellChar(FWindow[0]);
  NextChar();
}

void TSP0256Emulator::NumberWords(std::int32_t) {}
void TSP0256Emulator::OrdinalWords(std::int32_t) {}

}  // namespace tellora
