#include "speech/sample_files.h"

#include "tellora/voice.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "files/ascii.h"

namespace tellora {

namespace fs = std::filesystem;

namespace {

// The voice that goes with the running program: in a build tree (the folder above the program's
// holds CMakeCache.txt) the build's phonemes, else the installed voice under the program's own
// prefix, wherever the installation was moved.
std::string ProgramsVoice() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path above = program.parent_path().parent_path();
  if (fs::exists(above / "CMakeCache.txt", ec)) return (above / "phonemes").string();
  return (above / "share" / "tellora" / "phonemes").string();
}

std::vector<std::string> CandidateFolders() {
  std::vector<std::string> folders{"phonemes"};
  if (const char* env = std::getenv("TELLORA_PHONEMES"); env != nullptr && *env != '\0') {
    folders.emplace_back(env);
  }
  for (const std::string& installed :
       {ProgramsVoice(), std::string(TELLORA_DATA_DIR "/phonemes")}) {
    if (!installed.empty() &&
        std::find(folders.begin(), folders.end(), installed) == folders.end()) {
      folders.push_back(installed);
    }
  }
  return folders;
}

// File names in folder, sorted so that a choice among names differing only in case is stable.
std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string FindPhonemeFolder(const std::string& chosen) {
  if (!chosen.empty()) return chosen;
  std::error_code ec;
  for (const std::string& folder : CandidateFolders()) {
    if (fs::is_directory(folder, ec)) return folder;
  }
  return {};
}

std::string PhonemeFolderCandidates() {
  std::string list;
  for (const std::string& folder : CandidateFolders()) list += (list.empty() ? "" : ", ") + folder;
  return list;
}

std::array<std::string, kAllophoneCount> SampleFilePaths(const std::string& folder) {
  const std::vector<std::string> names = FileNames(folder);
  std::array<std::string, kAllophoneCount> paths;
  for (int code = 0; code < kAllophoneCount; ++code) {
    const std::string exact = std::string(kAllophoneNames[code]) + ".wav";
    std::string chosen = exact;
    if (!std::binary_search(names.begin(), names.end(), exact)) {
      const std::string lower = AsciiLower(exact);
      const auto match = std::find_if(names.begin(), names.end(),
                                      [&](const std::string& n) { return AsciiLower(n) == lower; });
      if (match != names.end()) chosen = *match;
    }
    paths[code] = (fs::path(folder) / chosen).string();
  }
  return paths;
}

}  // namespace tellora
