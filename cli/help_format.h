#pragma once
// The help as a terminal of 80 columns shows it: each option's name and value in a column of their
// own, its description wrapped beside them, and every other text wrapped to the width.

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

namespace tellora::cli {

inline constexpr std::size_t kHelpWidth = 80;

// text broken at blanks into lines of at most width columns, for a place indent columns in, where
// the first line begins: the lines after it are indented by as much. A word longer than a line
// stands alone; the line feeds and the leading blanks of text's lines are kept.
std::string Wrapped(const std::string& text, std::size_t indent = 0,
                    std::size_t width = kHelpWidth);

class THelpFormatter final : public CLI::Formatter {
 public:
  THelpFormatter();

  std::string make_option(const CLI::Option* option, bool positional) const override;
  std::string make_option_name(const CLI::Option* option, bool positional) const override;
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_subcommand(const CLI::App* command) const override;
  std::string make_description(const CLI::App* app) const override;
  std::string make_footer(const CLI::App* app) const override;

 private:
  // The name or the option in the left column, the description wrapped beside it.
  std::string TwoColumns(const std::string& left, const std::string& description) const;
};

}  // namespace tellora::cli
