#pragma once
#if __cplusplus < 202002L
#error \
    "The C++ headers of libtellora need C++20: compile with -std=c++20 (C and older C++ can use the C API of <tellora/tellora.h>)"
#endif
// Text marked up in SSML, as speech-dispatcher hands over every message and as `tellora say
// --ssml` reads it: its text is spoken and its index marks kept, so that a caller can say when
// each has been heard; every other element is dropped, so that no markup is read aloud.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tellora/export.h"

namespace tellora {

struct IndexMark {
  std::size_t offset;  // where in the text it stands
  std::string name;
};

struct MarkedText {
  std::string text;  // UTF-8, character references resolved
  std::vector<IndexMark> marks;
};

// Text outside the tags, with the five named entities and numeric character references resolved;
// an element that separates words (<break/>, <p>, <s>) leaves a blank. An unknown reference
// stays as it stands; an unclosed tag ends the text.
TELLORA_API MarkedText ReadSsml(std::string_view ssml);

}  // namespace tellora
