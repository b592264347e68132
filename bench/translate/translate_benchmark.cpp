// Translation throughput on lines of English prose of the input box's length (128 characters).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sp0256emulator.h"

namespace {

const char kProse[] =
    "The old radio on the workbench had not spoken for years, but the little speech board beside "
    "it still answered every line that was typed into the terminal. Each word went through a chain "
    "of rules, letter by letter, until it came out as a string of small sounds that the chip knew "
    "how to say. Numbers were read as numbers: 1,024 bytes of memory, $3.50 for a handful of parts, "
    "and the 21st of June, when the whole thing first said hello to the world. Nobody expected it "
    "to sound like a person. It sounded like a machine that was trying very hard, and that was the "
    "charm of it. Children laughed when it mispronounced their names; engineers nodded when it got "
    "a difficult word right, such as thoroughly, knight or psychology. In the evening the room was "
    "quiet again, except for the fan, the soft click of relays, and now and then a question typed "
    "by someone who wanted to hear what the machine would make of it. Would it say the word the way "
    "a teacher would, or the way a stranger reads a sign in a foreign town? Either way, it spoke.";

std::vector<std::string> LinesOf128() {
  std::vector<std::string> lines;
  const std::string prose = kProse;
  for (std::size_t at = 0; at + 128 <= prose.size(); at += 128) lines.push_back(prose.substr(at, 128));
  return lines;
}

void BM_TranslateProseLines(benchmark::State& state) {
  const std::vector<std::string> lines = LinesOf128();
  tellora::TSP0256Emulator engine;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      engine.Translate(line.c_str());
      benchmark::DoNotOptimize(engine.GetCodes());
      bytes += line.size();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_TranslateProseLines);

}  // namespace
