#pragma once
// Checks of options' texts when the command line is read, with plain messages.

#include <CLI/CLI.hpp>
#include <charconv>
#include <string>
#include <vector>

#include "files/ascii.h"

namespace tellora::cli {

// Accepts the whole text as one number from lowest to highest; otherwise says "'TEXT' is not WHAT".
template <typename Number>
CLI::Validator NumberIn(Number lowest, Number highest, const std::string& what) {
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        Number value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Written so that a number that is no number ("nan") is outside every range too.
        const bool inRange = value >= lowest && value <= highest;
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || !inRange) {
          return "'" + text + "' is not " + what;
        }
        return "";
      },
      "");
}

// "a, b or c".
inline std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return list;
}

// Accepts one of names, in any letter case when anyCase; otherwise says "'TEXT' is not one of
// NAME, NAME".
inline CLI::Validator OneOf(const std::vector<std::string>& names, bool anyCase) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        for (const std::string& name : names) {
          if (anyCase ? EqualIgnoringCase(text, name) : text == name) return "";
        }
        return "'" + text + "' is not one of " + list;
      },
      "");
}

}  // namespace tellora::cli
