#include "sp0256emulator.h"

namespace tellora {

// Construction and destruction live with the sample bank (speech/sample_bank.cpp).

}  // namespace tellora
