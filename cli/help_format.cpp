/*
 * Lays out a command's help for CLI11 in two columns, the name or option on the left and its
 * description wrapped from column 26 on. The overrides for options and subcommands build the left
 * text and hand it with the description to TwoColumns, which pads or breaks the line; the app's
 * own description and footer skip that step. Wrapped keeps the line feeds of a text and has
 * WrappedLine break each of its lines at blanks.
 */
#include "help_format.h"

#include <sstream>

namespace tellora::cli {

namespace {

// Where the descriptions begin.
constexpr std::size_t kLeftColumn = 26;

// One line of text (no line feed) wrapped.
std::string WrappedLine(const std::string& line, std::size_t indent, std::size_t width) {
  std::istringstream words(line);
  std::string out, word;
  std::size_t column = indent;
  // The line's own indent is kept on its first line.
  const std::size_t leading = line.find_first_not_of(' ');
  if (leading != std::string::npos) {
    out.assign(leading, ' ');
    column += leading;
  }
  bool lineHasWord = false;
  while (words >> word) {
    // The blank before the word counts too: from column 70 a word of 9 letters ends at 80 and
    // stays, one of 10 moves down. Without lineHasWord a word wider than the line would leave an
    // empty line before it.
    if (lineHasWord && column + 1 + word.size() > width) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
      lineHasWord = false;
    }
    if (lineHasWord) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineHasWord = true;
  }
  return out;
}

}  // namespace

std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // When no line feed is left, end is npos and the count is larger than what remains, which
    // substr cuts to the end of text.
    out += WrappedLine(text.substr(start, end - start), indent, width);
    if (end == std::string::npos) return out;
    out += '\n' + std::string(indent, ' ');
    start = end + 1;
  }
}

THelpFormatter::THelpFormatter() {
  column_width(kLeftColumn);
  label("SUBCOMMAND", "COMMAND");
  label("Positionals", "Arguments");
}

std::string THelpFormatter::TwoColumns(const std::string& left,
                                       const std::string& description) const {
  std::string out = "  " + left;
  if (description.empty()) return out + "\n";
  // At least two blanks part the columns: a left text of 22 characters makes out 24 long and gets
  // two, one of 23 sends the description to the next line.
  if (out.size() + 1 < kLeftColumn) {
    out += std::string(kLeftColumn - out.size(), ' ');
  } else {
    out += "\n" + std::string(kLeftColumn, ' ');
  }
  return out + Wrapped(description, kLeftColumn) + "\n";
}

std::string THelpFormatter::make_option(const CLI::Option* option, bool positional) const {
  return TwoColumns(make_option_name(option, positional) + make_option_opts(option),
                    make_option_desc(option));
}

std::string THelpFormatter::make_option_name(const CLI::Option* option, bool positional) const {
  if (positional) return option->get_name(true, false);
  std::string names;
  for (const std::string& name : option->get_snames())
    names += (names.empty() ? "-" : ", -") + name;
  for (const std::string& name : option->get_lnames())
    names += (names.empty() ? "--" : ", --") + name;
  return names;
}

// Only the value the option takes: what it needs or excludes is said in its description.
std::string THelpFormatter::make_option_opts(const CLI::Option* option) const {
  // A flag has type size 0 and so shows no value.
  if (option->get_type_size() == 0 || option->get_type_name().empty()) return "";
  const bool many = option->get_expected_max() == CLI::detail::expected_max_vector_size;
  return " " + option->get_type_name() + (many ? " ..." : "");
}

std::string THelpFormatter::make_subcommand(const CLI::App* command) const {
  return TwoColumns(command->get_name(), command->get_description());
}

std::string THelpFormatter::make_description(const CLI::App* app) const {
  const std::string description = app->get_description();
  return description.empty() ? "" : Wrapped(description) + "\n\n";
}

std::string THelpFormatter::make_footer(const CLI::App* app) const {
  const std::string footer = app->get_footer();
  return footer.empty() ? "" : Wrapped(footer) + "\n";
}

}  // namespace tellora::cli
