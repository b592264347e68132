#pragma once
// A check of a number option's text when the command line is read, with a plain message.

#include <CLI/CLI.hpp>
#include <charconv>
#include <string>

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

}  // namespace tellora::cli
