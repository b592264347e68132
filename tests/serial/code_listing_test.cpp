// Code listings for firmware: the names of the arrays and what each format holds. That the C and
// Arduino listings compile and send the right bytes is tried with the compilers in the tests of
// tellora hex.
#include "code_listing.h"

#include <gtest/gtest.h>

namespace tellora {
namespace {

// The cast is needed because braces do not allow an int variable to be narrowed to a byte. Values
// must lie between 0 and 255, or they would wrap.
std::vector<Code> CodesOf(std::initializer_list<int> allophones) {
  std::vector<Code> codes;
  for (int a : allophones) codes.push_back({static_cast<std::uint8_t>(a)});
  return codes;
}

TEST(CodeListing, AnArrayIsNamedAfterTheWordsOfItsText) {
  // Names stay within 32 characters. The sentence about the fox stops after "over" at 30, since
  // "_the" would make 34, while a single word that is too long is cut at 32. A leading digit gets
  // "codes_" in front, and a word such as "int" gets "_codes" behind it.
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"Hello, world!", "hello_world"},
      {"  --Hello--  ", "hello"},
      {"caf\xC3\xA9 au lait", "caf_au_lait"},
      {"The quick brown fox jumps over the lazy dog", "the_quick_brown_fox_jumps_over"},
      {"Supercalifragilisticexpialidocious1234", "supercalifragilisticexpialidocio"},
      {"", "codes"},
      {"?!", "codes"},
      {"42 is the answer", "codes_42_is_the_answer"},
      {"int", "int_codes"},
      {"Loop", "loop_codes"},
      {"delay", "delay_codes"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListingName(c.text), c.name) << c.text;
}

TEST(CodeListing, TextsWithTheSameNameGetArraysOfTheirOwn) {
  TCodeListing listing(TListingFormat::C);
  EXPECT_NE(listing.Entry("Hello", CodesOf({27})).find(" hello[] = {"), std::string::npos);
  EXPECT_NE(listing.Entry("hello!", CodesOf({27})).find(" hello_2[] = {"), std::string::npos);
  EXPECT_NE(listing.Entry("HELLO", CodesOf({27})).find(" hello_3[] = {"), std::string::npos);
  EXPECT_NE(listing.Entry("anything", CodesOf({27}), "chosen").find(" chosen[] = {"),
            std::string::npos);
}

TEST(CodeListing, EachFormatOfOneText) {
  const std::vector<Code> codes = CodesOf({27, 7, 3});
  const struct {
    TListingFormat format;
    std::string head, entry;
  } cases[] = {
      {TListingFormat::Hex, "", "0x1B, 0x07, 0x03, \n"},
      {TListingFormat::Names, "", "HH1 EH PA4\n"},
      {TListingFormat::Bin, "", std::string("\x1B\x07\x03", 3)},
      {TListingFormat::C, "#include <stdint.h>\n",
       "\n/* Heh */\nconst uint8_t heh[] = {\n    0x1B, 0x07, 0x03,\n};\n"},
      {TListingFormat::Json, "",
       "{\"text\":\"Heh\",\"codes\":[27,7,3],\"names\":[\"HH1\",\"EH\",\"PA4\"],\"durations\":[130,"
       "70,100]}\n"},
  };
  for (const auto& c : cases) {
    TCodeListing listing(c.format);
    EXPECT_EQ(listing.Head(), c.head);
    EXPECT_EQ(listing.Entry("Heh", codes), c.entry);
  }
}

TEST(CodeListing, TextsAreCarriedSafelyIntoCommentsAndJson) {
  const std::string text = "a \"b\" c:\\ */ x\x01y caf\xE9";  // Latin-1, not UTF-8
  TCodeListing json(TListingFormat::Json);
  EXPECT_EQ(json.Entry(text, {}),
            "{\"text\":\"a \\\"b\\\" c:\\\\ */ x\\u0001y "
            "caf\xC3\xA9\",\"codes\":[],\"names\":[],\"durations\":[]}\n");
  TCodeListing c(TListingFormat::C);
  EXPECT_EQ(c.Entry(text, {}), "\n/* a \"b\" c:\\ * / x y caf\xC3\xA9 */\n/* no allophones */\n");
}

TEST(CodeListing, LongListsGoTwelveCodesToALine) {
  std::vector<Code> codes(25, Code{5});
  const std::string entry = TCodeListing(TListingFormat::C).Entry("oy", codes);
  std::string row;
  for (int i = 0; i < 12; ++i) row += i == 0 ? "0x05," : " 0x05,";
  EXPECT_EQ(entry, "\n/* oy */\nconst uint8_t oy[] = {\n    " + row + "\n    " + row +
                       "\n    0x05,\n};\n");
}

}  // namespace
}  // namespace tellora
