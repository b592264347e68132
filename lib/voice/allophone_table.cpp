/*
 * Reads allophone rows from text, giving up on the whole table at the first bad line. Comments and
 * blank lines are dropped first; each remaining line is split into cells, which a reader hands out
 * strictly from left to right. The order of the reads in ParseRow is therefore the column order of
 * the file, and moving one changes the meaning of those after it. Malformed cells and rows end in
 * an ETableError that carries the line number.
 */
#include "voice/allophone_table.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace tellora::voice {

namespace {

constexpr int kValueColumns = 34;  // everything before the free-text source column

struct TKindName {
  std::string_view name;
  TSoundKind kind;
};
// clang-format off
constexpr TKindName kKindNames[] = {
    {"pause", TSoundKind::Pause},       {"vowel", TSoundKind::Vowel},
    {"nasal", TSoundKind::Nasal},       {"liquid", TSoundKind::Liquid},
    {"fric", TSoundKind::Fricative},    {"asp", TSoundKind::Aspirate},
    {"whglide", TSoundKind::AspiratedGlide}, {"stop", TSoundKind::Stop},
    {"affric", TSoundKind::Affricate},
};
// clang-format on

class TRowReader {
 public:
  TRowReader(std::vector<std::string> cells, int line) : FCells(std::move(cells)), FLine(line) {}

  const std::string& Text() { return FCells.at(FNext++); }

  // "-" stands for "not used" and reads as fallback.
  double Number(double fallback = 0.0) {
    const std::string& cell = Text();
    if (cell == "-") return fallback;
    size_t used = 0;
    double value = 0.0;
    try {
      value = std::stod(cell, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // The conversion stops quietly at trailing text: "12ms" uses 2 of its 4 characters and is
    // refused. After an exception used is 0, which cannot equal the size of a cell, as extraction
    // yields no empty ones.
    if (used != cell.size()) Fail("\"" + cell + "\" is not a number");
    return value;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw ETableError("allophone table line " + std::to_string(FLine) + ": " + what);
  }

 private:
  std::vector<std::string> FCells;
  int FLine;
  size_t FNext = 0;
};

TAllophoneRow ParseRow(const std::string& text, int line) {
  std::istringstream words(text);
  std::vector<std::string> cells;
  // The loop tests the count before it extracts, so the first word of the source stays in the
  // stream for getline.
  std::string cell;
  while (cells.size() < kValueColumns && words >> cell) cells.push_back(cell);
  TRowReader r(cells, line);
  if (cells.size() < kValueColumns)
    r.Fail("expected " + std::to_string(kValueColumns) + " columns and a source");

  TAllophoneRow row;
  row.code = static_cast<int>(r.Number());
  row.name = r.Text();
  const std::string& kindName = r.Text();
  const auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                 [&](const TKindName& k) { return k.name == kindName; });
  if (kind == std::end(kKindNames)) r.Fail("unknown kind");
  row.kind = kind->kind;
  row.durationMs = static_cast<int>(r.Number());
  row.playedMs = static_cast<int>(r.Number());
  for (auto& f : row.onset) f.frequencyHz = r.Number(f.frequencyHz);
  for (auto& f : row.onset) f.bandwidthHz = r.Number(f.bandwidthHz);
  // A "-" here repeats the onset's value, so that figure does not glide. The onset must be read
  // first.
  for (int i = 0; i < 3; ++i) row.offset[i].frequencyHz = r.Number(row.onset[i].frequencyHz);
  for (int i = 0; i < 3; ++i) row.offset[i].bandwidthHz = r.Number(row.onset[i].bandwidthHz);
  // A "-" keeps the row's default move; equal ends such as 50-50 are accepted.
  const std::string& move = r.Text();
  if (move != "-") {
    char dash = 0;
    std::istringstream m(move);
    if (!(m >> row.moveFromPercent >> dash >> row.moveToPercent) || dash != '-' ||
        row.moveFromPercent < 0 || row.moveToPercent > 100 ||
        row.moveFromPercent > row.moveToPercent)
      r.Fail("move must read from-to in percent, e.g. 20-80");
  }
  row.nasalZeroHz = r.Number();
  row.voicingDb = r.Number();
  row.quasiSineDb = r.Number();
  row.fricationDb = r.Number();
  row.aspirationDb = r.Number();
  for (double& a : row.parallelDb) a = r.Number();
  row.bypassDb = r.Number();
  row.releaseMs = static_cast<int>(r.Number());
  row.aspirationMs = static_cast<int>(r.Number());
  row.tailMs = static_cast<int>(r.Number());
  row.leadMs = static_cast<int>(r.Number());
  row.levelDb = r.Number();
  std::getline(words >> std::ws, row.source);

  if (row.durationMs <= 0 || row.playedMs < 0) r.Fail("durations must be positive");
  // The parts must fit the time that is played: with a duration of 90, a playedMs of 60 and parts
  // adding up to 65, the row is refused. A playedMs of 0 means none is given, and the duration is
  // the limit.
  if (row.leadMs + row.releaseMs + row.aspirationMs + row.tailMs >
      (row.playedMs > 0 ? row.playedMs : row.durationMs))
    r.Fail("lead, release, aspiration and tail are longer than the allophone");
  return row;
}

}  // namespace

std::vector<TAllophoneRow> ReadAllophoneTable(std::istream& in) {
  std::vector<TAllophoneRow> rows;
  std::string text;
  // Skipped lines are counted too, so that the number in an error matches the file.
  for (int line = 1; std::getline(in, text); ++line) {
    const size_t comment = text.find('#');
    // The cut comes before the columns are split, so a source text cannot contain '#'.
    if (comment != std::string::npos) text.erase(comment);
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    rows.push_back(ParseRow(text, line));
  }
  return rows;
}

std::vector<TAllophoneRow> LoadAllophoneTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw ETableError("cannot open the allophone table " + path);
  return ReadAllophoneTable(in);
}

}  // namespace tellora::voice
