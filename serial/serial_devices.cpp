/*
 * Lists the device paths of one folder after another, picked by the start of their names, and
 * joins them into one list.
 */
#include "serial_devices.h"

#include <algorithm>
#include <filesystem>

namespace tellora {

namespace {

namespace fs = std::filesystem;

void AddMatching(const fs::path& folder, const std::vector<std::string>& prefixes,
                 std::vector<std::string>& found) {
  std::error_code error;  // a folder that is missing or unreadable adds nothing
  std::vector<std::string> here;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    for (const auto& prefix : prefixes)
      if (name.starts_with(prefix)) here.push_back(entry.path().string());
  }
  // A folder is read in no fixed order. Only its own entries are sorted, as text, so ttyUSB10
  // comes before ttyUSB2 and the by-id paths stay last.
  std::sort(here.begin(), here.end());
  found.insert(found.end(), here.begin(), here.end());
}

}  // namespace

std::vector<std::string> SerialDevicesPresent(const std::string& devRoot) {
  std::vector<std::string> found;
  AddMatching(devRoot, {"ttyUSB", "ttyACM"}, found);
  AddMatching(fs::path(devRoot) / "serial" / "by-id", {""}, found);
  return found;
}

}  // namespace tellora
