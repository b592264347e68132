#pragma once
// speech-dispatcher hands every message over as SSML. Tellora speaks its text and keeps its index
// marks, so that it can say when each has been heard; every other element is dropped, so that no
// markup is read aloud.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tellora::speechd {

struct TIndexMark {
  std::size_t offset;  // where in the text it stands
  std::string name;
};

struct TMarkedText {
  std::string text;  // UTF-8, character references resolved
  std::vector<TIndexMark> marks;
};

// Text outside the tags, with the five named entities and numeric character references resolved;
// an element that separates words (<break/>, <p>, <s>) leaves a blank. An unknown reference
// stays as it stands; an unclosed tag ends the text.
TMarkedText ReadSsml(std::string_view ssml);

}  // namespace tellora::speechd
