#pragma once
// Long text cut into pieces that the engine's code string can hold.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tellora::cli {

// As many characters as the window's input box takes.
inline constexpr std::size_t kPieceChars = 128;

// The pieces of one line, each at most kPieceChars long, split at the last blank that allows it
// (the blank itself is dropped); a run without blanks longer than that is cut where it must be.
std::vector<std::string> SplitLine(std::string_view line);

}  // namespace tellora::cli
