/*
 * Cuts one long line into bounded pieces, at blanks where possible.
 */
#include "text_pieces.h"

namespace tellora::cli {

std::vector<std::string> SplitLine(std::string_view line) {
  std::vector<std::string> pieces;
  while (line.size() > kPieceChars) {
    // The search includes index 128: a blank there leaves a piece of exactly 128 characters.
    const std::size_t blank = line.rfind(' ', kPieceChars);
    const std::size_t end = (blank == std::string_view::npos || blank == 0) ? kPieceChars : blank;
    pieces.emplace_back(line.substr(0, end));
    line.remove_prefix(end == blank ? end + 1 : end);
  }
  pieces.emplace_back(line);
  return pieces;
}

}  // namespace tellora::cli
