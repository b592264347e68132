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

// The same reading a stretch at a time, for a text too long to hold twice: what ReadSsml gives,
// text and marks in their order, without the whole text in a second form. The reader keeps a
// view of ssml, which must outlive it.
class TELLORA_API SsmlReader {
 public:
  enum class Part { Text, Mark, End };

  explicit SsmlReader(std::string_view ssml) : FSsml(ssml) {}

  // Appends to text what follows, up to the next mark, the end, or the point where limit bytes
  // of ssml have been read (a reference that begins before it is read whole), and gives Text;
  // at a mark, gives Mark and nothing more (its name in MarkName()); End once all is read.
  Part Read(std::string& text, std::size_t limit);
  const std::string& MarkName() const { return FMarkName; }
  // How much of ssml has been read. From where a Read that gave Mark began, a reader of what
  // follows finds that mark and those after it as this one does.
  std::size_t Offset() const { return FNext; }

 private:
  std::string_view FSsml;
  std::size_t FNext = 0;
  // The text or character data being read: it ends at FRunEnd (npos when there is none), and the
  // reading goes on at FResume; character data has no references.
  std::size_t FRunEnd = std::string_view::npos;
  std::size_t FResume = 0;
  bool FRunIsData = false;
  std::string FMarkName;
};

}  // namespace tellora
