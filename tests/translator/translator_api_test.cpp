// The translator and the allophone inventory through the public headers and the shared library,
// as another program uses them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tellora/allophones.hpp"
#include "tellora/tellora.hpp"

namespace tellora {
namespace {

// Keeps only the allophone numbers, so comparisons built on it ignore wordStart, pause and stress.
// Within this namespace its name hides the library's function without arguments, which the tests
// below therefore call as tellora::Allophones().
std::vector<int> Allophones(std::span<const Code> codes) {
  std::vector<int> list;
  for (const Code& code : codes) list.push_back(code.allophone);
  return list;
}

// A new Translator and CodeString for each call mean that no setting or earlier text can influence
// the result, so its value can serve as the expected one in other tests.
std::vector<int> CodesOf(std::string_view text, TextEncoding encoding = TextEncoding::Detect) {
  Translator translator;
  CodeString codes;
  translator.Translate(text, codes, encoding);
  return Allophones(codes);
}

class TRecordingSink final : public DiagnosticSink {
 public:
  std::vector<std::pair<DiagnosticKind, std::string>> lines;
  // The line arrives as a view; storing it as a std::string keeps the text valid after the call
  // returns.
  void Report(DiagnosticKind kind, std::string_view line) override {
    lines.emplace_back(kind, line);
  }
};

// Each word's codes, as the notes of the translation part them: the codes from one word start
// to the next, the pauses that punctuation made set apart.
std::vector<std::string> Parts(std::string_view text) {
  Translator translator;
  CodeString codes;
  translator.Translate(text, codes);
  std::vector<std::string> parts;
  for (const Code& code : codes) {
    // A part's first character is 'w' or its punctuation mark, and comparing it with code.pause
    // keeps the codes of one mark together. For "Go!" the word's own PA4 PA3 carry no mark and
    // stay in the "w" part; the first PA5 carries '!', which differs from 'w' and opens a part,
    // and the next PA5 and PA4 find '!' there and join it. The test for an empty list comes before
    // parts.back(), which needs an element.
    if (code.wordStart || parts.empty() || (code.pause != 0 && parts.back()[0] != code.pause)) {
      parts.emplace_back(code.pause != 0 ? std::string(1, code.pause) : "w");
    }
    parts.back() += " " + std::string(Allophone(code.allophone).name);
  }
  return parts;
}

TEST(Notes, MarkTheFirstCodeOfEachWordAndThePausesOfPunctuation) {
  const struct {
    const char* text;
    std::vector<std::string> parts;
  } cases[] = {
      {"Hi, you.", {"w HH2 AY PA4 PA3", ", PA5", "w YY2 UW2 PA4 PA3", ". PA5 PA5 PA4"}},
      {"Go! Go?", {"w GG2 OW PA4 PA3", "! PA5 PA5 PA4", "w GG2 OW PA4 PA3", "? PA5 PA5 PA4"}},
      {"a; b: c-", {"w EH EY PA4 PA3", "; PA5", "w BB2 IY", ": PA5", "w SS IY", "- PA4"}},
      // Number words and the names of characters are words too.
      {"21", {"w TT2 WW EH NN1 TT2 IY", "w WW AX NN1"}},
      {"%&", {"w PP ER2 SS EH NN1 TT2", "w AE NN1 DD1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Parts(c.text), c.parts) << c.text;
}

TEST(Encodings, Utf8AndLatin1GiveTheSameCodes) {
  const std::vector<int> latin1 = CodesOf("caf\xE9 \xBF", TextEncoding::Latin1);
  EXPECT_EQ(CodesOf("caf\xC3\xA9 \xE2\x82\xAC"), latin1);  // detected: beyond Latin-1 is 0xBF
  EXPECT_EQ(CodesOf("caf\xC3\xA9 \xE2\x82\xAC", TextEncoding::Utf8), latin1);
  // In UTF-8, 0xE9 announces a sequence of three bytes, but a blank follows where a continuation
  // byte must stand, so the text cannot be UTF-8.
  EXPECT_EQ(CodesOf("caf\xE9 \xBF"), latin1);  // not UTF-8: detected as Latin-1
  // Bytes that start no UTF-8 sequence read as they stand, even when UTF-8 is asked for.
  EXPECT_EQ(CodesOf("caf\xE9 \xBF", TextEncoding::Utf8), latin1);
  // Read as Latin-1, the two bytes of the accented letter are two characters. Equal codes here
  // would mean that the requested encoding had been overruled by detection.
  EXPECT_NE(CodesOf("caf\xC3\xA9", TextEncoding::Latin1), CodesOf("caf\xC3\xA9"));
  EXPECT_EQ(DetectEncoding("plain"), TextEncoding::Utf8);
  EXPECT_EQ(DetectEncoding("\xC0\xAF"), TextEncoding::Latin1);  // an overlong form is not UTF-8
}

TEST(Translate, StopsAtTheEndOfTheTextOrAtANul) {
  // The second sign lies in memory right after the view's end, so reading past the given length
  // would show up as extra codes.
  EXPECT_EQ(CodesOf(std::string_view("%%", 1)), CodesOf("%"));
  // The explicit length puts the NUL inside the view; built from the bare literal, the view would
  // already end before it and the test would prove nothing.
  EXPECT_EQ(CodesOf(std::string_view("%\0%", 3)), CodesOf("%"));
}

TEST(Spell, NamesEachCharacterAsAWordOfItsOwn) {
  // Folds the word start into the number: a code that starts a word becomes -allophone - 1, so 9
  // turns into -10. The extra 1 keeps allophone 0 distinguishable, as it becomes -1 instead of 0.
  const auto spelled = [](std::string_view text, TextEncoding encoding = TextEncoding::Detect) {
    Translator translator;
    CodeString codes;
    translator.Spell(text, codes, encoding);
    std::vector<int> words;
    for (const Code& code : codes)
      words.push_back(code.wordStart ? -code.allophone - 1 : code.allophone);
    return words;
  };
  // Marks the first code as a word start in the same way as spelled does, because CodesOf has
  // dropped that note. The list must not be empty.
  const auto word = [](std::vector<int> codes) {
    codes[0] = -codes[0] - 1;
    return codes;
  };
  const auto joined = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // A letter and a symbol as the translator names them in a text; marks that make pauses there
  // are named too.
  EXPECT_EQ(spelled("b%"), joined(spelled("b"), spelled("%")));
  EXPECT_EQ(spelled("%"), word(CodesOf("%")));
  EXPECT_EQ(spelled("caf\xC3\xA9"), spelled("caf\xE9", TextEncoding::Latin1));
  EXPECT_EQ(spelled(std::string_view("a\0b", 3)), spelled("a"));
  EXPECT_TRUE(spelled("").empty());
}

TEST(CodeString, HoldsAtMost254CodesAndSaysWhenCodesWereDropped) {
  TRecordingSink sink;
  Translator translator(&sink);
  CodeString codes;
  // One sign takes six codes, so 128 of them ask for 768, about three times what the string holds.
  translator.Translate(std::string(128, '%'), codes);
  EXPECT_EQ(codes.Size(), CodeString::kCapacity);
  EXPECT_TRUE(codes.Full());
  EXPECT_TRUE(codes.Truncated());
  // Hundreds of codes are dropped, yet one report is expected. ASSERT ends the test on any other
  // count, before sink.lines[0] could read an element that is not there.
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(
      sink.lines[0],
      std::make_pair(DiagnosticKind::CodeStringFull,
                     std::string("Code string full: codes after the first 254 are dropped.")));
  // The same full string is used again on purpose: a translation has to replace the earlier codes
  // and clear the truncated state, leaving just the six codes of this text.
  translator.Translate("%", codes);
  EXPECT_FALSE(codes.Truncated());
  EXPECT_EQ(HexList(codes), "0x09, 0x34, 0x37, 0x07, 0x0B, 0x0D, ");
}

TEST(NextPiece, CutsAtTheLastBlankThatKeepsAPieceWithin128Characters) {
  const std::string a100(100, 'a'), b27(27, 'b'), b28(28, 'b'), c128(128, 'c'), d300(300, 'd');
  const std::string e128 = [] {
    std::string e;
    for (int i = 0; i < 128; ++i) e += "\xC3\xA9";  // 128 characters, 256 bytes
    return e;
  }();
  const struct {
    std::string text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", {""}},
      {"hello world", {"hello world"}},
      {a100 + " " + b27, {a100 + " " + b27}},  // 128: one piece
      {a100 + " " + b28, {a100, b28}},         // 129: cut at the blank
      {c128 + " x", {c128, "x"}},              // the blank right after 128
      {d300, {d300.substr(0, 128), d300.substr(0, 128), d300.substr(0, 44)}},  // no blank
      {a100 + " " + b27 + " " + a100, {a100 + " " + b27, a100}},
      {e128 + "\xC3\xA9", {e128, "\xC3\xA9"}},  // characters are counted, not bytes
  };
  for (const auto& c : cases) {
    std::string_view rest = c.text;
    std::vector<std::string> pieces;
    // NextPiece takes the piece off the front of rest, which ends the loop. The body runs before
    // the test because an empty text still yields one empty piece. The blank at a cut belongs to
    // neither neighbour, as the row with a100 and b28 shows.
    do pieces.emplace_back(NextPiece(rest, TextEncoding::Detect));
    while (!rest.empty());
    EXPECT_EQ(pieces, c.pieces) << c.text.size() << " bytes";
  }
}

TEST(TranslateText, TranslatesEveryLineAndLongLinesPieceByPiece) {
  Translator translator;
  std::string line;
  while (line.size() < 300) line += "hi ";
  std::vector<Code> codes;
  // The empty line between the two line breaks must add nothing, since the expected list has no
  // entry for it.
  TranslateText(translator, "%\n\n" + line + "\n&", codes);
  std::vector<int> expected = CodesOf("%");
  std::string_view rest = line;
  while (!rest.empty()) {
    // CodesOf would silently lose codes beyond 254, but a piece of 128 characters holds at most 43
    // words "hi" of four codes each, 172 in all, so the expected list is complete.
    const std::vector<int> piece = CodesOf(NextPiece(rest, TextEncoding::Detect));
    expected.insert(expected.end(), piece.begin(), piece.end());
  }
  const std::vector<int> ampersand = CodesOf("&");
  expected.insert(expected.end(), ampersand.begin(), ampersand.end());
  EXPECT_EQ(Allophones(codes), expected);
  // The line's 100 words alone need 400 codes, which shows that the vector gathers more than a
  // single CodeString can hold.
  EXPECT_GT(codes.size(), CodeString::kCapacity);
}

// Pieces of 128 characters of numbers or signs can need more than 254 codes.
TEST(TranslatePiece, CutsAPieceAgainUntilItsCodesFitSoThatNoCodeIsLost) {
  const auto repeated = [](const std::string& text, int times, const std::string& between) {
    std::string all;
    for (int i = 0; i < times; ++i) all += (i > 0 ? between : "") + text;
    return all;
  };
  const struct {
    std::string text, unit;  // the text, and what it repeats
    int times;
  } cases[] = {
      {repeated("7777777", 4, " "), "7777777", 4},
      {repeated("%", 128, ""), "%", 128},                        // no blank to cut at
      {repeated("\xE2\x82\xAC", 120, ""), "\xE2\x82\xAC", 120},  // UTF-8: cut between characters
      {repeated("$77,777,777.77", 9, " "), "$77,777,777.77", 9},
  };
  for (const auto& c : cases) {
    Translator translator;
    CodeString whole;
    translator.Translate(c.text, whole);
    // Guards the premise of each case: a text that fitted at once would never make TranslatePiece
    // cut again.
    ASSERT_TRUE(whole.Truncated()) << c.unit;  // what a plain Translate would lose

    TRecordingSink sink;
    // Attached only now, because the translation of the whole text above reports a full code
    // string, and the check at the end wants no reports.
    translator.SetDiagnosticSink(&sink);
    std::string_view rest = c.text;
    std::vector<int> codes;
    int pieces = 0;
    do {
      CodeString piece;
      translator.TranslatePiece(rest, piece);
      EXPECT_FALSE(piece.Truncated()) << c.unit;
      const std::vector<int> these = Allophones(piece);
      codes.insert(codes.end(), these.begin(), these.end());
      ++pieces;
    } while (!rest.empty());
    std::vector<int> expected;
    for (int i = 0; i < c.times; ++i) {
      // Repeating the codes of one unit is a valid expectation only if cuts fall between units; a
      // number split in the middle would be read as two other numbers and differ here.
      const std::vector<int> unit = CodesOf(c.unit);
      expected.insert(expected.end(), unit.begin(), unit.end());
    }
    EXPECT_EQ(codes, expected) << c.unit;
    // For 128 percent signs, 768 codes at no more than 254 a piece take at least four pieces.
    EXPECT_GT(pieces, 1) << c.unit;
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(sink.lines.empty()) << c.unit << ": " << sink.lines.front().second;
  }
}

// The tries that did not fit say nothing: each diagnostic comes once, from the try that stands.
TEST(TranslatePiece, ReportsTheDiagnosticsOfEachPieceOnce) {
  const auto traced = [](std::string_view text, bool inPieces) {
    Translator translator;
    TRecordingSink sink;
    translator.SetDiagnosticSink(&sink);
    translator.SetRuleTrace(true);
    CodeString codes;
    if (!inPieces) translator.Translate(text, codes);
    while (inPieces && !text.empty()) translator.TranslatePiece(text, codes);
    return sink.lines;
  };
  // The numbers alone overflow a code string, so the text cannot go through in one try. Numbers
  // add no trace lines, which makes "hello" by itself the measure: a rejected try that reported
  // its rules would list those of "hello" again.
  EXPECT_EQ(traced("hello 7777777 7777777 7777777 7777777", true), traced("hello", false));
}

// Text pasted from a browser or a word processor reads as what it stands for, in UTF-8 text;
// a byte of Latin-1 text stays as it is.
TEST(TextEncoding, TypographicPunctuationAndUnicodeSpacesReadAsTheirAsciiForms) {
  const struct {
    std::string typographic, ascii;
  } cases[] = {
      {"don\u2019t", "don't"},
      {"\u2018quoted\u2019 \u201Alow\u201B", "'quoted' 'low'"},
      {"\u201CHi\u201D \u201Ethere\u201F", "\"Hi\" \"there\""},
      {"a\u2013b\u2014c\u2012d\u2212e\u2010f\u2011g\u2015h", "a-b-c-d-e-f-g-h"},
      {"Wait\u2026 and 3\u20264", "Wait... and 3...4"},
      {"a\u00A0b\u2009c\u202Fd\u3000e\u1680f\u205Fg\u2000h\u200Ai", "a b c d e f g h i"},
      {"1\u00A0000 \u201C$5\u201D", "1 000 \"$5\""},
      // Beyond Latin-1 otherwise: named like "?", as before.
      {"\u20AC \u2030 \u200B", "\xBF \xBF \xBF"},
  };
  for (const auto& c : cases) {
    // The right-hand texts are read as Latin-1 because the last row holds 0xBF bytes; for the
    // plain ASCII rows the encoding makes no difference.
    EXPECT_EQ(CodesOf(c.typographic, TextEncoding::Utf8), CodesOf(c.ascii, TextEncoding::Latin1))
        << c.ascii;
    EXPECT_EQ(CodesOf(c.typographic), CodesOf(c.ascii, TextEncoding::Latin1)) << c.ascii;
  }
  // The literal is split because a hex escape takes in every hex digit that follows, and 'b' is
  // one.
  EXPECT_NE(CodesOf("a\xA0"
                    "b",
                    TextEncoding::Latin1),
            CodesOf("a b"));  // 0xA0 is named "space"
}

TEST(Allophones, NameTokenAndDurationOfEachCode) {
  const auto all = tellora::Allophones();
  for (int code = 0; code < kAllophoneCount; ++code) {
    EXPECT_EQ(all[code].code, code);
    EXPECT_GT(all[code].durationMs, 0) << all[code].name;
    // Finding the same code again by its name also proves that no two allophones share a name.
    EXPECT_EQ(AllophoneByName(all[code].name), code);
  }
  const struct {
    int code;
    std::string name, token;
    int durationMs;
  } rows[] = {{0, "PA1", "P1", 10}, {4, "PA5", "P5", 200}, {5, "OY", "OY", 420},
              {15, "AX", "AX", 70}, {51, "ER1", "r", 160}, {63, "BB2", "b", 50}};
  for (const auto& row : rows) {
    EXPECT_EQ(Allophone(row.code).name, row.name);
    EXPECT_EQ(Allophone(row.code).token, row.token);
    EXPECT_EQ(Allophone(row.code).durationMs, row.durationMs) << row.name;
  }
  // Lower case is not accepted here, although ParseCodeList reads "hh1" as HH1.
  EXPECT_EQ(AllophoneByName("aa"), std::nullopt);
  EXPECT_THROW(Allophone(64), std::out_of_range);
  EXPECT_THROW(Allophone(-1), std::out_of_range);
}

TEST(Allophones, ExampleWordAndClassOfEachCode) {
  std::set<std::string> words;
  for (const AllophoneInfo& allophone : tellora::Allophones()) {
    const bool pause = allophone.kind == AllophoneClass::Pause;
    EXPECT_EQ(pause, allophone.code <= 4) << allophone.name;
    EXPECT_EQ(std::string(allophone.example).empty(), pause) << allophone.name;
    if (!pause) {
      // insert gives false in second for a word already in the set. Pauses are left out, since
      // their examples are all empty and would count as repeats.
      EXPECT_TRUE(words.insert(allophone.example).second) << allophone.example << " twice";
    }
  }
  const struct {
    std::string name, example;
    AllophoneClass kind;
  } rows[] = {
      {"OY", "boy", AllophoneClass::Diphthong},         {"EH", "end", AllophoneClass::Vowel},
      {"XR", "repair", AllophoneClass::RColouredVowel}, {"KK2", "speak", AllophoneClass::Stop},
      {"CH", "church", AllophoneClass::Affricate},      {"DH2", "bathe", AllophoneClass::Fricative},
      {"HH2", "hoe", AllophoneClass::Aspirate},         {"NG", "anchor", AllophoneClass::Nasal},
      {"EL", "saddle", AllophoneClass::Liquid},         {"WH", "whig", AllophoneClass::Glide}};
  for (const auto& row : rows) {
    // The optional is dereferenced unchecked, so each row must use an existing name in its exact
    // spelling.
    const AllophoneInfo& allophone = Allophone(*AllophoneByName(row.name));
    EXPECT_EQ(allophone.example, row.example) << row.name;
    EXPECT_EQ(allophone.kind, row.kind) << row.name;
  }
}

// A word that cannot be read makes ParseCodeList throw, so this helper suits valid lists only.
std::vector<int> Parsed(std::string_view text) {
  std::vector<int> codes;
  for (const Code& code : ParseCodeList(text)) codes.push_back(code.allophone);
  return codes;
}

TEST(CodeList, NamesHexAndDecimalInAnyMix) {
  const struct {
    std::string text;
    std::vector<int> codes;
  } cases[] = {
      {"HH1 EH LL AX OW PA4", {27, 7, 45, 15, 53, 3}},
      {"hh1, eh,ll\tAx", {27, 7, 45, 15}},
      {"0x1B, 0x07, 0x2D, ", {27, 7, 45}},
      {"0x1b 0X3F 0x00", {27, 63, 0}},
      {"27 7 63 0", {27, 7, 63, 0}},
      {"HH1 0x07 45", {27, 7, 45}},
      {"", {}},
      {" ,, \t", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.text), c.codes) << c.text;
}

TEST(CodeList, HexAndNameListsReadBackAsTheSameCodes) {
  std::vector<Code> all;
  // Counting down makes each code differ from its place in the list, so a reader that returned
  // positions would be caught.
  for (int code = kAllophoneCount - 1; code >= 0; --code)
    all.push_back({static_cast<std::uint8_t>(code)});
  // Only the allophone number is set in each Code. Notes such as wordStart do not appear in the
  // hex text and could not come back from it.
  EXPECT_EQ(ParseCodeList(HexList(all)), all);
  EXPECT_EQ(ParseCodeList(NameList(all)), all);
  // Every entry ends with a comma and a blank, the last one too, and ParseCodeList has to accept
  // that tail. NameList puts blanks only between names.
  EXPECT_EQ(HexList(std::vector<Code>{{63}, {0}, {42}, {9}}), "0x3F, 0x00, 0x2A, 0x09, ");
  EXPECT_EQ(HexList({}), "");
  EXPECT_EQ(NameList(std::vector<Code>{{27}, {7}, {3}}), "HH1 EH PA4");
  EXPECT_EQ(NameList({}), "");
}

TEST(CodeList, AWordThatIsNoAllophoneIsNamedWithTheNearestNames) {
  const struct {
    std::string text, word;
    std::vector<std::string> nearest;
    std::string message;
  } cases[] = {
      {"HH1 HH EH", "HH", {"HH1", "HH2"}, "unknown allophone \"HH\" (nearest: HH1, HH2)"},
      {"kk4", "kk4", {"KK1", "KK2", "KK3"}, "unknown allophone \"kk4\" (nearest: KK1, KK2, KK3)"},
      {"PA6", "PA6", {"PA1", "PA2", "PA3", "PA4", "PA5"}, ""},
      {"p", "p", {"PA1", "PA2", "PA3", "PA4", "PA5"}, ""},
      {"AXX", "AXX", {"AX"}, ""},
      {"64", "64", {}, "\"64\" is not an allophone code (0 to 63, or 0x00 to 0x3F)"},
      {"0x40", "0x40", {}, ""},
      {"-1", "-1", {}, ""},
      {"1B", "1B", {}, ""},
      {"0x", "0x", {}, ""},
  };
  for (const auto& c : cases) {
    try {
      ParseCodeList(c.text);
      // Without this, a bad word that was accepted would throw nothing and the case would pass
      // unnoticed.
      ADD_FAILURE() << c.text << " was read";
    } catch (const CodeListError& error) {
      EXPECT_EQ(error.Word(), c.word);
      EXPECT_EQ(error.Nearest(), c.nearest) << c.text;
      // An empty message in the table means that the wording is not checked; an empty nearest
      // list, by contrast, is compared, as words read as numbers get no suggestions.
      if (!c.message.empty()) {
        EXPECT_EQ(std::string(error.what()), c.message);
      }
    }
  }
}

}  // namespace
}  // namespace tellora
