#pragma once

namespace tellora {

// The spoken name of every 7-bit character, in phoneme notation.
extern const char* const kCharNames[128];

}  // namespace tellora
