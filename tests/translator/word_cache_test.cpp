// The word caches change nothing but the speed: over a large text the translator gives the same
// codes and the same diagnostics with them as without them, by the letter rules or the
// pronouncing dictionary, with the rule trace on or off. A cache keeps a word in one place, and
// no word too long for a place.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "tellora/pronunciation.hpp"
#include "translator/translator_impl.h"
#include "translator/word_cache.h"

namespace tellora::test {
namespace {

// Lines of prose, and of made-up words (more of them than the cache has places, many met again)
// among numbers, titles, apostrophes, hyphens, bytes beyond ASCII, words that the rules report
// on ("idle" has a token that no allophone has), words too long for the cache, and lines too
// long for the code string.
std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  std::ifstream prose(TELLORA_PROSE_FILE);
  for (std::string line; std::getline(prose, line);) lines.push_back(line);
  EXPECT_FALSE(lines.empty()) << TELLORA_PROSE_FILE;
  const char* const kExtras[] = {
      "idle",        "Dr.",       "Mrs.",
      "PhD.",        "don't",     "X-RAY",
      "MP3",         "3rd",       "$1,000.50",
      "caf\xC3\xA9", "\xE9t\xE9", "supercalifragilisticexpialidociousantidisestablishment",
      "a",           "I",         "o'clock",
      "well-known",  "...",       "\xE2\x80\x9Cquoted\xE2\x80\x9D"};
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int l = 0; l < 2000; ++l) {
    std::string line;
    for (int w = 0; w < 12; ++w) {
      if (next() % 7 == 0) {
        line += kExtras[next() % std::size(kExtras)];
      } else {
        // One of 6,000 made-up words: its number chooses its letters.
        std::uint32_t word = next() % 6000;
        const int letters = 1 + int(word % 9);
        for (int i = 0; i < letters; ++i, word = word * 31 + 7) line += char('a' + word % 26);
      }
      line += next() % 5 == 0 ? ", " : " ";
    }
    lines.push_back(l % 100 == 0 ? std::string(300, 'a') + " " + line + line + line : line);
  }
  return lines;
}

struct TTranslation {
  std::vector<std::vector<std::uint8_t>> codes;  // allophone, wordStart, pause, stress
  std::vector<std::pair<DiagnosticKind, std::string>> diagnostics;
};

std::shared_ptr<const PronouncingDictionary> Dictionary() {
  static const auto dictionary = PronouncingDictionary::Load(TELLORA_SOURCE_DICTIONARY);
  return dictionary;
}

// The lines without the rule trace, with it, and without it again.
TTranslation Translate(const std::vector<std::string>& lines, bool cache, bool dictionary) {
  TTranslation result;
  TRecordingSink sink;
  Translator::Impl impl(&sink);
  impl.SetWordCache(cache);
  if (dictionary) impl.SetDictionary(Dictionary());
  CodeString codes;
  for (std::size_t n = 0; n < 3 * lines.size(); ++n) {
    impl.SetRuleTrace(n / lines.size() == 1);
    impl.Translate(lines[n % lines.size()], codes, TextEncoding::Detect);
    std::vector<std::uint8_t> flat;
    for (const Code& code : codes) {
      flat.insert(flat.end(), {code.allophone, std::uint8_t(code.wordStart),
                               std::uint8_t(code.pause), std::uint8_t(code.stress)});
    }
    result.codes.push_back(flat);
  }
  result.diagnostics = sink.lines;
  return result;
}

TEST(WordCache, ChangesNeitherCodesNorDiagnostics) {
  const std::vector<std::string> lines = Lines();
  for (const bool dictionary : {false, true}) {
    const TTranslation with = Translate(lines, true, dictionary),
                       without = Translate(lines, false, dictionary);
    ASSERT_EQ(with.codes.size(), without.codes.size());
    for (std::size_t i = 0; i < with.codes.size(); ++i)
      ASSERT_EQ(with.codes[i], without.codes[i])
          << "line " << i << ": " << lines[i % lines.size()] << ", dictionary " << dictionary;
    EXPECT_EQ(with.diagnostics, without.diagnostics) << "dictionary " << dictionary;
    EXPECT_FALSE(without.diagnostics.empty());
  }
}

TEST(WordCache, KeepsOneWordAPlaceAndNoWordTooLong) {
  TWordCache<int> cache;
  cache.Keep(" CAT ", 3);
  ASSERT_NE(cache.Find(" CAT "), nullptr);
  EXPECT_EQ(*cache.Find(" CAT "), 3);
  EXPECT_EQ(cache.Find(" CATS "), nullptr);
  EXPECT_EQ(cache.Find(" CA "), nullptr);
  const std::string longWord(TWordCache<int>::kLongestWord + 1, 'A');
  cache.Keep(longWord, 4);
  EXPECT_EQ(cache.Find(longWord), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.Find(" CAT "), nullptr);
}

}  // namespace
}  // namespace tellora::test
