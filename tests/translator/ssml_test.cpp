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
  }
}

}  // namespace
}  // namespace tellora
