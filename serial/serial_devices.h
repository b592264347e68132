#pragma once
// The serial devices present on this machine, for the connector list.

#include <string>
#include <vector>

namespace tellora {

// USB serial adapters (ttyUSB*, ttyACM*) and their stable names under serial/by-id, found
// under devRoot (normally /dev), sorted; an absent folder gives none.
std::vector<std::string> SerialDevicesPresent(const std::string& devRoot = "/dev");

}  // namespace tellora
