// Messages from speech-dispatcher as codes: punctuation and spelling settings, characters, keys
// and index marks. Each case is checked against what the translator makes of plainer input.
#include "message.h"

#include <gtest/gtest.h>

namespace tellora::speechd {
namespace {

using TCodes = std::vector<Code>;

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

TMessage Read(TMessageKind kind, std::string_view body, const TSpeechSettings& settings = {}) {
  Translator translator;
  return ReadMessage(translator, kind, body, settings);
}

TEST(ReadMessage, PunctuationIsLeftOutNamedOrNamedWithItsPause) {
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

TEST(ReadMessage, SpellingNamesEveryCharacterWithAPauseBetweenWords) {
  EXPECT_EQ(Read(TMessageKind::Text, "<speak>ab  c,</speak>", With(TPunctuation::None, true)).codes,
            Spelled("a") + Spelled("b") + kWordGap + Spelled("c") + Spelled(","));
}

TEST(ReadMessage, IndexMarksFallBetweenTheCodesOfTheirText) {
  const TMessage message =
      Read(TMessageKind::Text,
           "<mark name=\"start\"/>One.<mark name=\"__spd_0\"/> Two<mark name=\"end\"/>");
  EXPECT_EQ(message.codes, Translated("One.") + Translated(" Two"));
  const std::size_t first = Translated("One.").size();
  ASSERT_EQ(message.marks.size(), 3u);
  EXPECT_EQ(message.marks[0].code, 0u);
  EXPECT_EQ(message.marks[0].name, "start");
  EXPECT_EQ(message.marks[1].code, first);
  EXPECT_EQ(message.marks[1].name, "__spd_0");
  EXPECT_EQ(message.marks[2].code, message.codes.size());
}

TEST(ReadMessage, CharactersKeysAndSoundIcons) {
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
}

}  // namespace
}  // namespace tellora::speechd
