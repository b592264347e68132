/*
 * Reads the settings a line at a time into a TModuleConfig that starts with the defaults, so a bad
 * line costs only itself. Each line is trimmed, split at its first blank into name and value, and
 * matched by name; a repeated setting keeps its last usable value.
 */
#include "module_config.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace tellora::speechd {

namespace {

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

}  // namespace

TModuleConfig ReadModuleConfig(const std::string& path, const TLogSink& log) {
  TModuleConfig config;
  // Only a regular file is read: a FIFO or a device would keep the module from starting.
  std::error_code ec;
  // With ec, a failed lookup gives false instead of throwing, so it ends in the defaults too.
  if (path.empty() || !std::filesystem::exists(path, ec)) return config;
  if (!std::filesystem::is_regular_file(path, ec)) {
    log(path + " is not read: it is not a regular file");
    return config;
  }
  std::ifstream file(path);
  if (!file) return config;
  std::string line;
  while (std::getline(file, line)) {
    const std::string_view content = Trimmed(line);
    // A '#' further along the line belongs to the value.
    if (content.empty() || content[0] == '#') continue;
    const std::size_t nameEnd = content.find_first_of(" \t");
    const std::string_view name = content.substr(0, nameEnd);
    std::string_view value =
        nameEnd == std::string_view::npos ? std::string_view() : Trimmed(content.substr(nameEnd));
    // Blanks inside the quotes survive, as trimming came first. The length test keeps a lone quote
    // from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (name == "TelloraPhonemes") {
      config.phonemes = value;
    } else if (name == "TelloraPronunciation") {
      if (const auto pronunciation = PronunciationByName(value)) {
        config.pronunciation = *pronunciation;
      } else {
        log(path + ": TelloraPronunciation is rules or dictionary, not " + std::string(value));
      }
    } else {
      log(path + ": unknown setting " + std::string(name));
    }
  }
  return config;
}

}  // namespace tellora::speechd
