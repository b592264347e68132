/*
 * Turns codes into C-style hexadecimal text: 10 and 55 give "0x0A, 0x37, ", trailing separator
 * included.
 */
#include <cstdio>

#include "tellora/codes.hpp"

namespace tellora {

std::string HexList(std::span<const Code> codes) {
  std::string list;
  list.reserve(codes.size() * 6);
  char item[8];
  for (const Code& code : codes) {
    std::snprintf(item, sizeof item, "0x%02X, ", code.allophone);
    list += item;
  }
  return list;
}

}  // namespace tellora
