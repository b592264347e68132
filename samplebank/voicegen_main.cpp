// tellora-voicegen TABLE FOLDER: writes FOLDER/<NAME>.wav for the 64 allophones of TABLE.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "speech/wav_file.h"
#include "tellora/allophones.hpp"
#include "voice/allophone_sample.h"
#include "voice/allophone_table.h"

using namespace tellora;
using namespace tellora::voice;

namespace {

// The table, grouped by kind of sound, must hold each of the chip's 64 allophones once under
// the chip's name; this puts the rows in code order.
void SortAndCheck(std::vector<TAllophoneRow>& rows) {
  std::sort(rows.begin(), rows.end(),
            [](const TAllophoneRow& a, const TAllophoneRow& b) { return a.code < b.code; });
  if (rows.size() != tellora::kAllophoneCount)
    throw ETableError("the allophone table has " + std::to_string(rows.size()) + " rows, not 64");
  for (int code = 0; code < tellora::kAllophoneCount; ++code)
    if (rows[code].code != code || rows[code].name != tellora::Allophone(code).name)
      throw ETableError("row " + std::to_string(code) + " of the allophone table is " +
                        std::to_string(rows[code].code) + " " + rows[code].name + ", not " +
                        std::to_string(code) + " " + tellora::Allophone(code).name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tellora-voicegen TABLE FOLDER\n");
    return 2;
  }
  try {
    auto rows = LoadAllophoneTable(argv[1]);
    SortAndCheck(rows);
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    for (const TAllophoneRow& row : rows)
      WriteWav((folder / (row.name + ".wav")).string(), {kSampleRateHz, RenderAllophone(row)});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tellora-voicegen: %s\n", e.what());
    return 1;
  }
  return 0;
}
