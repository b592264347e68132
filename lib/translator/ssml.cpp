#include "tellora/ssml.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "files/utf8.h"

namespace tellora {

namespace {

// The elements that stand between words: taking them out must not join the words around them.
constexpr std::array<std::string_view, 6> kSeparatingElements = {"speak", "break",     "p",
                                                                 "s",     "paragraph", "sentence"};

// clang-format off
constexpr std::array<std::pair<std::string_view, char>, 5> kNamedEntities = {{
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
}};
// clang-format on

// The character of a reference's body ("amp", "#65", "#x42"), if it names one.
std::optional<std::uint32_t> ReferencedCharacter(std::string_view body) {
  for (const auto& [name, ch] : kNamedEntities) {
    if (body == name) return static_cast<unsigned char>(ch);
  }
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  const bool hex = body[1] == 'x' || body[1] == 'X';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  std::uint32_t cp = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
  const bool valid = error == std::errc() && end == digits.data() + digits.size() &&
                     !digits.empty() && cp != 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
  return valid ? std::optional(cp) : std::nullopt;
}

bool IsReferenceChar(char c) {
  return c == '#' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the reference that starts at text[0] ('&') up to its ';', or npos when what
// follows cannot be one. Only the characters a reference may hold are looked at, so that each
// character of a text is looked at a bounded number of times, whatever the ampersands.
std::size_t ReferenceLength(std::string_view text) {
  std::size_t end = 1;
  while (end < text.size() && IsReferenceChar(text[end])) ++end;
  return end < text.size() && text[end] == ';' ? end + 1 : std::string_view::npos;
}

// Appends the text of run with its references resolved, up to where limit bytes of it have been
// read (a reference that begins before that is read whole); gives how many were read.
std::size_t AppendResolved(std::string& out, std::string_view run, std::size_t limit) {
  const std::string_view within = run.substr(0, limit);
  std::size_t next = 0;
  while (next < within.size()) {
    const std::size_t amp = std::min(within.find('&', next), within.size());
    out += within.substr(next, amp - next);
    next = amp;
    if (next == within.size()) break;
    const std::string_view rest = run.substr(next);
    const std::size_t length = ReferenceLength(rest);
    const std::optional<std::uint32_t> cp = length == std::string_view::npos
                                                ? std::nullopt
                                                : ReferencedCharacter(rest.substr(1, length - 2));
    if (cp) {
      AppendUtf8(out, *cp);
      next += length;
    } else {
      out += '&';
      ++next;
    }
  }
  return next;
}

void AppendResolved(std::string& out, std::string_view text) {
  AppendResolved(out, text, text.size());
}

// The end of the tag that starts at text[0] ('<'): the position of its '>', quotes respected.
std::size_t TagEnd(std::string_view text) {
  char quote = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (quote != 0) {
      if (text[i] == quote) quote = 0;
    } else if (text[i] == '"' || text[i] == '\'') {
      quote = text[i];
    } else if (text[i] == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameChar(char c) { return !IsSpace(c) && c != '/' && c != '>' && c != '='; }

// The value of attribute name in the inside of a tag (between '<' and '>'), references resolved.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
  std::size_t pos = 0;
  while (pos < tag.size() && IsNameChar(tag[pos])) ++pos;  // the element's name
  while (pos < tag.size()) {
    while (pos < tag.size() && !IsNameChar(tag[pos])) ++pos;
    const std::size_t nameStart = pos;
    while (pos < tag.size() && IsNameChar(tag[pos])) ++pos;
    const std::string_view attribute = tag.substr(nameStart, pos - nameStart);
    while (pos < tag.size() && IsSpace(tag[pos])) ++pos;
    if (pos >= tag.size() || tag[pos] != '=') continue;
    ++pos;
    while (pos < tag.size() && IsSpace(tag[pos])) ++pos;
    if (pos >= tag.size() || (tag[pos] != '"' && tag[pos] != '\'')) return std::nullopt;
    const char quote = tag[pos++];
    const std::size_t valueEnd = tag.find(quote, pos);
    if (valueEnd == std::string_view::npos) return std::nullopt;
    if (attribute == name) {
      std::string value;
      AppendResolved(value, tag.substr(pos, valueEnd - pos));
      return value;
    }
    pos = valueEnd + 1;
  }
  return std::nullopt;
}

enum class TTag { Mark, Separating, Other };

// What the inside of a tag (between '<' and '>') is; a mark without a name is none.
TTag ReadTag(std::string_view tag, std::string& markName) {
  const bool closing = !tag.empty() && tag[0] == '/';
  std::size_t nameEnd = closing ? 1 : 0;
  while (nameEnd < tag.size() && IsNameChar(tag[nameEnd])) ++nameEnd;
  const std::string_view name = tag.substr(closing ? 1 : 0, nameEnd - (closing ? 1 : 0));
  if (name == "mark" && !closing) {
    std::optional<std::string> value = Attribute(tag, "name");
    if (!value) return TTag::Other;
    markName = std::move(*value);
    return TTag::Mark;
  }
  for (const std::string_view separating : kSeparatingElements) {
    if (name == separating) return TTag::Separating;
  }
  return TTag::Other;
}

}  // namespace

MarkedText ReadSsml(std::string_view ssml) {
  MarkedText out;
  SsmlReader reader(ssml);
  for (;;) {
    switch (reader.Read(out.text, std::string_view::npos)) {
      case SsmlReader::Part::Text: break;
      case SsmlReader::Part::Mark: out.marks.push_back({out.text.size(), reader.MarkName()}); break;
      case SsmlReader::Part::End: return out;
    }
  }
}

SsmlReader::Part SsmlReader::Read(std::string& text, std::size_t limit) {
  const std::size_t stop = FNext + std::min(std::max<std::size_t>(limit, 1), FSsml.size() - FNext);
  bool read = false;  // some text has been appended
  for (;;) {
    if (read && FNext >= stop) return Part::Text;
    if (FRunEnd != std::string_view::npos) {
      if (FNext < FRunEnd) {
        const std::string_view run = FSsml.substr(FNext, FRunEnd - FNext);
        const std::size_t room = std::max<std::size_t>(stop, FNext + 1) - FNext;
        if (FRunIsData) {
          text += run.substr(0, room);
          FNext += std::min(room, run.size());
        } else {
          FNext += AppendResolved(text, run, room);
        }
        read = true;
        continue;
      }
      FNext = FResume;
      FRunEnd = std::string_view::npos;
    }
    if (FNext >= FSsml.size()) return read ? Part::Text : Part::End;
    const std::string_view rest = FSsml.substr(FNext);
    if (rest[0] != '<') {
      FRunEnd = FResume = std::min(FSsml.find('<', FNext), FSsml.size());
      FRunIsData = false;
      continue;
    }
    // An unclosed tag, comment or section ends the text.
    std::size_t end;
    if (rest.starts_with("<!--")) {
      end = rest.find("-->");
      if (end != std::string_view::npos) end += 2;
    } else if (rest.starts_with("<![CDATA[")) {
      end = rest.find("]]>");
      if (end != std::string_view::npos) {
        FRunEnd = FNext + end;
        FResume = FRunEnd + 3;
        FRunIsData = true;
        FNext += 9;
        continue;
      }
    } else {
      end = TagEnd(rest);
      if (end != std::string_view::npos && !rest.starts_with("<?") && !rest.starts_with("<!")) {
        switch (ReadTag(rest.substr(1, end - 1), FMarkName)) {
          case TTag::Mark:
            // The text before the mark goes first; the mark is read again by the next call.
            if (read) return Part::Text;
            FNext += end + 1;
            return Part::Mark;
          case TTag::Separating:
            text += ' ';
            read = true;
            break;
          case TTag::Other: break;
        }
      }
    }
    if (end == std::string_view::npos) {
      FNext = FSsml.size();
      continue;
    }
    FNext += end + 1;
  }
}

}  // namespace tellora
