#pragma once
// The framing part of a termios c_cflag (CSIZE, CSTOPB, PARENB, PARODD, CMSPAR) for the line
// settings, apart from any device, so that every combination can be checked.

#include <cstdint>

#include "comm_api.h"

namespace tellora::comm {

// False when no device takes the combination.
bool EncodeFraming(std::uint8_t byteSize, std::uint8_t parity, std::uint8_t stopBits,
                   unsigned int& cflagBits);
// Sets ByteSize, Parity and StopBits of dcb from c_cflag.
void DecodeFraming(unsigned int cflag, TDcb& dcb);

}  // namespace tellora::comm
