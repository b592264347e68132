// What of speech-dispatcher's SSML is spoken: the text, with index marks where they stand.
#include "tellora/ssml.hpp"

#include <gtest/gtest.h>

namespace tellora {
namespace {

using TMarks = std::vector<std::pair<std::size_t, std::string>>;

TMarks MarksOf(const MarkedText& text) {
  TMarks marks;
  for (const IndexMark& mark : text.marks) marks.emplace_back(mark.offset, mark.name);
  return marks;
}

TEST(ReadSsml, KeepsTheTextAndTheMarksAndDropsAllOtherMarkup) {
  const struct {
    const char* ssml;
    const char* text;
    TMarks marks;
  } cases[] = {
      // As speech-dispatcher sends a message of two sentences.
      {"<speak>Hello there.<mark name=\"__spd_0\"/> World</speak>",
       " Hello there. World ",
       {{13, "__spd_0"}}},
      {"plain text", "plain text", {}},
      {"<speak>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</speak>",
       " a & b <c> \"d\" 'e' ",
       {}},
      {"&#65;&#x42;&#X43;&#233;&#x1F600;", "ABC\xC3\xA9\xF0\x9F\x98\x80", {}},
      // References that name no character stay as they stand.
      {"&nbsp; &#0; &#xD800; &#x110000; &#12a; & alone; &;",
       "&nbsp; &#0; &#xD800; &#x110000; &#12a; & alone; &;",
       {}},
      // A reference is a name or a number and its ';': anything else in between makes none.
      {"&amp &&amp;; &a-b; &#x4 1; &&&lt;", "&amp &&; &a-b; &#x4 1; &&<", {}},
      // Elements between words leave a blank; others join what they part.
      {"one<break time=\"1s\"/>two<s>three</s><p>four</p>", "one two three  four ", {}},
      {"un<emphasis level=\"strong\">believ</emphasis>able", "unbelievable", {}},
      {"<prosody rate=\"fast\">quick</prosody> <say-as interpret-as=\"characters\">ab</say-as>",
       "quick ab",
       {}},
      // Attribute values with '>' and either quote, names with references, marks one after another.
      {"a<mark name='x>y'/>b<mark  name = \"p&amp;q\" />c<mark name=\"\"/>",
       "abc",
       {{1, "x>y"}, {2, "p&q"}, {3, ""}}},
      {"<mark other=\"1\" name=\"second\"/>", "", {{0, "second"}}},
      {"a<mark/>b<mark name=unquoted/>c", "abc", {}},
      // Comments, declarations and processing instructions say nothing; character data is text.
      {"<?xml version=\"1.0\"?><!DOCTYPE speak><!-- <mark name=\"no\"/> -->x<![CDATA[<b>&amp;]]>",
       "x<b>&amp;",
       {}},
      // An unclosed tag, comment or section ends the text.
      {"kept <mark name=\"m", "kept ", {}},
      {"kept <!-- never closed", "kept ", {}},
      {"kept <![CDATA[ never closed", "kept ", {}},
  };
  for (const auto& c : cases) {
    const MarkedText read = ReadSsml(c.ssml);
    EXPECT_EQ(read.text, c.text) << c.ssml;
    EXPECT_EQ(MarksOf(read), c.marks) << c.ssml;
    // A stretch at a time, however short, reads the same.
    for (const std::size_t limit : {1, 2, 3, 7}) {
      SsmlReader reader(c.ssml);
      MarkedText stretched;
      for (SsmlReader::Part part;
           (part = reader.Read(stretched.text, limit)) != SsmlReader::Part::End;) {
        if (part == SsmlReader::Part::Mark)
          stretched.marks.push_back({stretched.text.size(), reader.MarkName()});
      }
      EXPECT_EQ(stretched.text, c.text) << c.ssml << " a stretch of " << limit;
      EXPECT_EQ(MarksOf(stretched), c.marks) << c.ssml << " a stretch of " << limit;
    }
  }
}

TEST(SsmlReader, ReadsEachStretchWithinItsLimitAndAgainFromAMark) {
  std::string ssml = "<speak>";
  for (int i = 0; i < 200; ++i)
    ssml += "Text &amp; more text<p/><mark name=\"m" + std::to_string(i) + "\"/>";
  SsmlReader reader(ssml);
  std::string text;
  std::vector<std::size_t> markStarts;
  for (;;) {
    const std::size_t from = reader.Offset(), before = text.size();
    const SsmlReader::Part part = reader.Read(text, 16);
    if (part == SsmlReader::Part::End) break;
    if (part == SsmlReader::Part::Mark) {
      markStarts.push_back(from);
      continue;
    }
    EXPECT_LE(reader.Offset() - from, 16u + 4u);  // a reference begun within it is read whole
    EXPECT_LE(text.size() - before, 16u);
  }
  ASSERT_EQ(markStarts.size(), 200u);
  EXPECT_EQ(text, ReadSsml(ssml).text);
  // From where a mark was found, a new reader finds it, and every mark after it.
  SsmlReader again(std::string_view(ssml).substr(markStarts[150]));
  std::string ignored;
  std::vector<std::string> names;
  for (SsmlReader::Part part; (part = again.Read(ignored, 16)) != SsmlReader::Part::End;)
    if (part == SsmlReader::Part::Mark) names.push_back(again.MarkName());
  ASSERT_EQ(names.size(), 50u);
  EXPECT_EQ(names.front(), "m150");
  EXPECT_EQ(names.back(), "m199");
}

}  // namespace
}  // namespace tellora
