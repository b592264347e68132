/*
 * Gathers the user's word files in order of precedence, merges them into one shared set and
 * collects what was wrong in each under its path.
 */
#include "user_words_files.h"

#include <cstdlib>
#include <filesystem>

#include "ini_file.h"

namespace tellora {

std::string DefaultWordsPath() {
  return (std::filesystem::path(DefaultIniPath()).parent_path() / "words.txt").string();
}

std::shared_ptr<const UserWords> LoadUserWords(const std::string& chosen,
                                               std::vector<std::string>& problems) {
  std::vector<std::string> paths;
  if (!chosen.empty()) paths.push_back(chosen);
  if (const char* named = std::getenv("TELLORA_WORDS"); named != nullptr && *named != '\0')
    paths.emplace_back(named);
  // With an error code passed in, exists does not throw: a words.txt whose presence cannot be
  // established is passed over like a missing one. The two named files get no such test.
  std::error_code ec;
  if (const std::string beside = DefaultWordsPath(); std::filesystem::exists(beside, ec))
    paths.push_back(beside);
  auto words = std::make_shared<UserWords>();
  for (const std::string& path : paths) {
    std::vector<UserWordsProblem> found;
    words->Add(UserWords::Read(path, found));
    for (const UserWordsProblem& problem : found)
      problems.push_back(path + ":" + std::to_string(problem.line) + ": " + problem.message);
  }
  if (words->Size() == 0) return nullptr;
  return words;
}

}  // namespace tellora
