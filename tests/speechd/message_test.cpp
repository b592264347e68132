// Messages from speech-dispatcher as codes: punctuation and spelling settings, characters, keys
// and index marks. Each case is checked against what the translator makes of plainer input.
#include "message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tellora::speechd {
namespace {

using TCodes = std::vector<Code>;

// Checks the codes and marks that ReadMessage makes of a message. Translated and Spelled build the
// expected codes from plain text and single characters, and operator+ joins them; With and Read
// set up the call under test. Each helper makes its own Translator, so no state passes from one
// call to the next.
TCodes Translated(std::string_view text) {
  Translator translator;
  TCodes codes;
  TranslateText(translator, text, codes);
  return codes;
}

TCodes Spelled(std::string_view character) {
  Translator translator;
  CodeString codes;
  translator.Spell(character, codes);
  return TCodes(codes.begin(), codes.end());
}

// Takes a by value and extends that copy, so a chain of + leaves its operands unchanged.
TCodes operator+(TCodes a, const TCodes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const TCodes kWordGap = {{3, false, 0}};

TSpeechSettings With(TPunctuation punctuation, bool spelling = false) {
  TSpeechSettings settings;
  settings.punctuation = punctuation;
  settings.spelling = spelling;
  return settings;
}

using TMarks = std::vector<std::pair<std::size_t, std::string>>;

struct TRead {
  TCodes codes;
  TMarks marks;  // each at the number of codes before it
  std::size_t stretches = 0, largestStretch = 0;
  std::size_t runs = 0;
};

// The whole message, as the module's rendering reads it.
TRead Read(TMessageKind kind, std::string_view body, const TSpeechSettings& settings = {}) {
  TMessage message(std::make_shared<Translator>(), kind, TMessageBytes(body), settings);
  TRead read;
  TCodes stretch;
  std::vector<TMarkRun> runs;
  for (bool more = true; more;) {
    more = message.Next(stretch, runs);
    if (!more) {
      EXPECT_TRUE(stretch.empty());
    }
    read.codes.insert(read.codes.end(), stretch.begin(), stretch.end());
    read.largestStretch = std::max(read.largestStretch, stretch.size());
    read.stretches += more;
  }
  EXPECT_FALSE(message.Next(stretch, runs)) << "a message read to its end stays at its end";
  for (const TMarkRun& run : runs) {
    message.ForEachMark(run,
                        [&](const std::string& name) { read.marks.emplace_back(run.code, name); });
  }
  read.runs = runs.size();
  return read;
}

TEST(TMessage, PunctuationIsLeftOutNamedOrNamedWithItsPause) {
  using enum TPunctuation;
  const struct {
    TPunctuation punctuation;
    const char* ssml;
    TCodes codes;
  } cases[] = {
      // None: marks stay pauses, other symbols are left out; words, numbers and amounts stay whole.
      {None, "Hi (there) #1, 50% &amp; \"q\" 'r'", Translated("Hi  there   1, 50        q   r ")},
      {None, "don't pay $5 for 3.5 x-rays!", Translated("don't pay $5 for 3.5 x-rays!")},
      {None, "caf\xC3\xA9 \xE2\x82\xAC\xC2\xA0x \xF0\x9F\x98\x80", Translated("caf\xC3\xA9   x  ")},
      // Some and most: every symbol is named, as the translator names it; marks are pauses.
      {Some, "Hi (there), 50%",
       Translated("Hi ") + Spelled("(") + Translated("there") + Spelled(")") + Translated(", 50") +
           Spelled("%")},
      {Most, "'r' \xE2\x82\xAC",
       Spelled("'") + Translated("r") + Spelled("'") + Translated(" ") + Spelled("\xE2\x82\xAC")},
      // All: a mark that ends a word is named, and still makes its pause.
      {All, "Hi, you. Go!",
       Translated("Hi") + Spelled(",") + Translated(", you") + Spelled(".") + Translated(". Go") +
           Spelled("!") + Translated("!")},
      {All, "3.5 x-ray a.b", Translated("3.5 x-ray a.b")},
      {All, "wait - no...",
       Translated("wait ") + Spelled("-") + Translated("- no") + Spelled(".") + Translated(".") +
           Spelled(".") + Translated(".") + Spelled(".") + Translated(".")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(TMessageKind::Text, c.ssml, With(c.punctuation)).codes, c.codes) << c.ssml;
  }
}

TEST(TMessage, SpellingNamesEveryCharacterWithAPauseBetweenWords) {
  EXPECT_EQ(Read(TMessageKind::Text, "<speak>ab  c,</speak>", With(TPunctuation::None, true)).codes,
            Spelled("a") + Spelled("b") + kWordGap + Spelled("c") + Spelled(","));
}

TEST(TMessage, IndexMarksFallBetweenTheCodesOfTheirText) {
  const TRead read =
      Read(TMessageKind::Text,
           "<mark name=\"start\"/>One.<mark name=\"__spd_0\"/> Two<mark name=\"end\"/>");
  EXPECT_EQ(read.codes, Translated("One.") + Translated(" Two"));
  const std::size_t first = Translated("One.").size();
  EXPECT_EQ(read.marks, (TMarks{{0, "start"}, {first, "__spd_0"}, {read.codes.size(), "end"}}));
}

// The module reads a message while it speaks it: a stretch at a time, each small, which together
// are the codes the text has when it is translated at once; marks with no code between them are
// held as one, however many there are.
TEST(TMessage, ALongMessageIsReadAStretchAtATimeAsIfWhole) {
  std::string ssml = "<speak>", between;
  TCodes expected;
  TMarks marks;
  std::string part;
  const auto mark = [&](const std::string& name) {
    expected = expected + Translated(part);
    part.clear();
    ssml += "<mark name=\"" + name + "\"/>";
    marks.emplace_back(expected.size(), name);
  };
  for (int i = 0; i < 60; ++i) {
    const std::string sentence =
        "Sentence " + std::to_string(i) + " of caf\xC3\xA9s, na\xC3\xAFve x-rays and 3.5 " +
        std::string(150 + i, 'w') + " in line\nafter line, and " + std::string(40, ' ') + "on. ";
    ssml += sentence;
    part += sentence;
    mark("s" + std::to_string(i));
    if (i % 20 == 0) {
      for (int j = 0; j < 1000; ++j) mark("m" + std::to_string(j));
    }
  }
  ssml += "The end.</speak>";
  part += "The end. ";
  expected = expected + Translated(part);

  const TRead read = Read(TMessageKind::Text, ssml);
  EXPECT_EQ(read.codes, expected);
  EXPECT_EQ(read.marks, marks);
  EXPECT_EQ(read.runs, 60u);
  EXPECT_GT(read.stretches, 20u);
  EXPECT_LT(read.largestStretch, 600u);
  EXPECT_GT(read.codes.size(), 10000u);
}

TEST(TMessage, CharactersKeysAndSoundIcons) {
  const struct {
    TMessageKind kind;
    const char* body;
    TCodes codes;
  } cases[] = {
      {TMessageKind::Character, ",", Spelled(",")},
      {TMessageKind::Character, " ", Spelled(" ")},
      {TMessageKind::Character, "\xC3\xA9", Spelled("\xC3\xA9")},
      {TMessageKind::Character, "space", Translated("space")},  // a name, read as text
      {TMessageKind::Key, "a", Spelled("a")},
      {TMessageKind::Key, "shift_a", Translated("shift ") + Spelled("a")},
      {TMessageKind::Key, "control_alt_kp-enter", Translated("control alt kp enter ")},
      {TMessageKind::Key, "underscore", Translated("underscore ")},
      {TMessageKind::SoundIcon, "bell", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.kind, c.body).codes, c.codes) << c.body;
  // Long ones, read a stretch at a time.
  const std::string words(2000, 'a'), spelled(2000, '#');
  EXPECT_EQ(Read(TMessageKind::Key, "shift_" + words + "-x_b").codes,
            Translated("shift " + words + " x ") + Spelled("b"));
  EXPECT_EQ(
      Read(TMessageKind::Character, words + spelled, With(TPunctuation::Some)).codes,
      Translated(words) + [&] {
        TCodes codes;
        for (std::size_t i = 0; i < spelled.size(); ++i) codes = codes + Spelled("#");
        return codes;
      }());
}

}  // namespace
}  // namespace tellora::speechd
