/*
 * Measures how far apart two words are by filling a table of edit counts row by row, and uses that
 * to pick the nearest name of a list.
 */
#include "speech/names.h"

#include <algorithm>

#include "files/ascii.h"

namespace tellora {

std::size_t EditDistance(std::string_view a, std::string_view b) {
  const auto same = [&](std::size_t i, std::size_t j) {
    return AsciiUpper(a[i]) == AsciiUpper(b[j]);
  };
  // Three rows of the table: a swap of two neighbours looks two letters back.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
      if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    // After both swaps last is the row just filled, and row is the oldest, free to be overwritten.
    std::swap(last, row);
  }
  return last[b.size()];
}

std::string NearestName(std::string_view word, const std::vector<std::string>& names) {
  const std::size_t allowed = (word.size() + 1) / 3;
  std::string nearest;
  // One past the limit, so a distance equal to it still counts: five letters allow (5 + 1) / 3 =
  // 2. Ties keep the earlier name.
  std::size_t best = allowed + 1;
  for (const std::string& name : names) {
    const std::size_t distance = EditDistance(word, name);
    if (distance < best) {
      best = distance;
      nearest = name;
    }
  }
  return nearest;
}

}  // namespace tellora
