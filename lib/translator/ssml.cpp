#include "tellora/ssml.hpp"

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

// Appends text with its references resolved.
void AppendResolved(std::string& out, std::string_view text) {
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    out += text.substr(0, amp);
    if (amp == std::string_view::npos) return;
    text.remove_prefix(amp);
    const std::size_t length = ReferenceLength(text);
    const std::optional<std::uint32_t> cp = length == std::string_view::npos
                                                ? std::nullopt
                                                : ReferencedCharacter(text.substr(1, length - 2));
    if (cp) {
      AppendUtf8(out, *cp);
      text.remove_prefix(length);
    } else {
      out += '&';
      text.remove_prefix(1);
    }
  }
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

void ReadTag(std::string_view tag, MarkedText& out) {
  const bool closing = !tag.empty() && tag[0] == '/';
  std::size_t nameEnd = closing ? 1 : 0;
  while (nameEnd < tag.size() && IsNameChar(tag[nameEnd])) ++nameEnd;
  const std::string_view name = tag.substr(closing ? 1 : 0, nameEnd - (closing ? 1 : 0));
  if (name == "mark" && !closing) {
    if (std::optional<std::string> markName = Attribute(tag, "name")) {
      out.marks.push_back({out.text.size(), std::move(*markName)});
    }
    return;
  }
  for (const std::string_view separating : kSeparatingElements) {
    if (name == separating) {
      out.text += ' ';
      return;
    }
  }
}

}  // namespace

MarkedText ReadSsml(std::string_view ssml) {
  MarkedText out;
  while (!ssml.empty()) {
    const std::size_t open = ssml.find('<');
    AppendResolved(out.text, ssml.substr(0, open));
    if (open == std::string_view::npos) break;
    ssml.remove_prefix(open);
    std::size_t end;
    if (ssml.starts_with("<!--")) {
      end = ssml.find("-->");
      if (end != std::string_view::npos) end += 2;
    } else if (ssml.starts_with("<![CDATA[")) {
      end = ssml.find("]]>");
      if (end != std::string_view::npos) {
        out.text += ssml.substr(9, end - 9);
        end += 2;
      }
    } else {
      end = TagEnd(ssml);
      if (end != std::string_view::npos && !ssml.starts_with("<?") && !ssml.starts_with("<!")) {
        ReadTag(ssml.substr(1, end - 1), out);
      }
    }
    if (end == std::string_view::npos) break;
    ssml.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace tellora
