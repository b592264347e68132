// Reading the parameter table: a row that cannot be read is refused with its line number,
// and the generator refuses a table that does not hold the 64 allophones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "voice/allophone_table.h"

using namespace tellora::voice;

namespace {

// The row the tests share: the first reads it as it stands, the second breaks it one fault at a
// time. The fault list searches for exact pieces of this text, so a change here must keep them
// findable; otherwise find returns npos and replace throws out_of_range.
const std::string kGoodRow =
    "24 AA vowel 100 - 700 1220 2600 130 70 160 - - - - - - - - 57 - - - - - - - - - - - - - 0 DS; "
    "K80\n";

TEST(AllophoneTableTest, ReadsARowAndSkipsComments) {
  std::istringstream in("# comment\n\n" + kGoodRow);
  const auto rows = ReadAllophoneTable(in);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "AA");
  EXPECT_EQ(rows[0].kind, TSoundKind::Vowel);
  EXPECT_EQ(rows[0].durationMs, 100);
  EXPECT_EQ(rows[0].onset[1].frequencyHz, 1220);
  EXPECT_EQ(rows[0].offset[1].frequencyHz, 1220);  // "-" keeps the onset
  EXPECT_EQ(rows[0].voicingDb, 57);
  EXPECT_EQ(rows[0].source, "DS; K80");
}

TEST(AllophoneTableTest, RefusesBadRowsNamingTheLine) {
  const struct {
    std::string from, to;
  } faults[] = {
      {"vowel", "vowl"},                                 // unknown kind
      {"1220", "12x0"},                                  // not a number
      {"- - - - - - - - 57", "- - - - - - 50-20 - 57"},  // move backwards
      {" 0 DS; K80", " DS; K80"},                        // a column short
      {"24 AA vowel 100", "24 AA vowel 0"},              // no duration
  };
  for (const auto& fault : faults) {
    std::string row = kGoodRow;
    // Each replacement changes one thing. The "50-20" case swaps one dash for one token, so the
    // column count stays right and only the order of the two numbers can be refused.
    row.replace(row.find(fault.from), fault.from.size(), fault.to);
    std::istringstream in("# comment\n" + row);
    try {
      ReadAllophoneTable(in);
      ADD_FAILURE() << "accepted: " << row;
    } catch (const ETableError& e) {
      EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
  }
}

TEST(AllophoneTableTest, GeneratorRefusesATableWithoutEveryAllophone) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("tellora-table-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ifstream full(TELLORA_ALLOPHONE_TABLE);
  std::ofstream partial(folder / "table.txt");
  for (std::string line; std::getline(full, line);)
    if (line.rfind("43 ", 0) != 0) partial << line << '\n';
  // Closing writes out what is still buffered, before the generator, a separate process, opens the
  // file.
  partial.close();
  const std::string command = std::string("'") + TELLORA_VOICEGEN + "' '" +
                              (folder / "table.txt").string() + "' '" + (folder / "out").string() +
                              "' 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
