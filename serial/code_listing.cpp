/*
 * Turns a text and its allophone codes into one entry of a listing: source code, JSON, a plain
 * list or raw bytes. Entry branches on the format fixed at construction. For C and Arduino it
 * first settles an array name, given by the caller or derived from the text, and UniqueName
 * records it in FNames, so one object has to write all the entries whose arrays share a scope.
 * Head gives what must stand before the first entry.
 */
#include "code_listing.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "files/ascii.h"
#include "hardware_output.h"
#include "tellora/allophones.hpp"
#include "tellora/translator.hpp"

namespace tellora {

namespace {

// Limits the part taken from the text; "codes_", "_codes" and the number from UniqueName come on
// top, so a finished name can be longer.
constexpr std::size_t kLongestName = 32;
constexpr std::size_t kCodesPerLine = 12;

struct TFormatName {
  const char* name;
  TListingFormat format;
};

// clang-format off
constexpr TFormatName kFormatNames[] = {
    {"hex", TListingFormat::Hex}, {"names", TListingFormat::Names},     {"c", TListingFormat::C},
    {"arduino", TListingFormat::Arduino}, {"bin", TListingFormat::Bin}, {"json", TListingFormat::Json},
};
// clang-format on

// Lower-case words that an array may not be called: the keywords of C and C++, and the names an
// Arduino sketch already has.
// clang-format off
constexpr std::string_view kTakenNames[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const",
    "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return",
    "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int",
    "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or",
    "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires", "restrict",
    "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid",
    "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor",
    "xor_eq",
    // Arduino
    "abs", "bit", "boolean", "byte", "constrain", "delay", "loop", "map", "max", "micros", "millis",
    "min", "random", "round", "setup", "sq", "sqrt", "tone", "word", "yield",
};
// clang-format on

bool IsAsciiLetterOrDigit(char c) {
  // Plain range tests, so the locale has no say, and bytes from 0x80 up, negative where char is
  // signed, simply fail them.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The text as UTF-8: as it stands when it is UTF-8, else each byte as the Latin-1 character.
std::string Utf8Text(std::string_view text) {
  if (DetectEncoding(text) == TextEncoding::Utf8) return std::string(text);
  std::string utf8;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      // Two bytes hold any value from 0x80 to 0xFF: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
      // 0xA9.
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// The text for a block comment: control characters as blanks, and no "*/" that would end it
// nor "/*", which compilers warn of within a comment.
std::string CommentText(std::string_view text) {
  std::string comment;
  for (const char c : Utf8Text(text)) {
    const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (!comment.empty() &&
        ((c == '/' && comment.back() == '*') || (c == '*' && comment.back() == '/')))
      comment += ' ';
    comment += control ? ' ' : c;
  }
  return comment;
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : Utf8Text(text)) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      json += escape;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::string HexByte(std::uint8_t value) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", value);
  return hex;
}

// The items of an array initializer, kCodesPerLine to a line, each line indented.
template <typename Item>
std::string ArrayItems(std::span<const Code> codes, Item item) {
  std::string items;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // Items 0, 12, 24 and so on open a new line. The comma after the last item is allowed in an
    // initializer.
    items += i % kCodesPerLine == 0 ? "\n    " : " ";
    items += item(codes[i]) + ",";
  }
  return items + "\n";
}

// C has no array of no elements: a text without codes gets a comment instead.
std::string CodeArray(const std::string& name, std::span<const Code> codes) {
  if (codes.empty()) return "/* no allophones */\n";
  return "const uint8_t " + name + "[] = {" +
         ArrayItems(codes, [](const Code& code) { return HexByte(code.allophone); }) + "};\n";
}

std::string CEntry(std::string_view text, std::span<const Code> codes, const std::string& name) {
  return "\n/* " + CommentText(text) + " */\n" + CodeArray(name, codes);
}

std::string ArduinoEntry(std::string_view text, std::span<const Code> codes,
                         const std::string& name, const TSerialSettings& settings) {
  std::string entry = "\n/* " + CommentText(text) + " */\n" + CodeArray(name, codes);
  // wait holds source text for the argument of delay(): either a fixed number or, further down, an
  // element of the _ms array. That array has one item per code in the same order, so the i of the
  // generated loop serves both.
  std::string wait = std::to_string(ClampedWriteDelay(settings.WriteDelayMs));
  if (settings.WaitForEachAllophone && !codes.empty()) {
    entry += "/* How long each allophone plays, in milliseconds: the wait after its code. */\n";
    entry += "const uint16_t " + name + "_ms[] = {" +
             ArrayItems(codes,
                        [&settings](const Code& code) {
                          return std::to_string(WaitAfterCode(code, settings));
                        }) +
             "};\n";
    wait = name + "_ms[i]";
  }
  entry +=
      "\n/* Sends the codes as Tellora does: each code, a wait, then 0x01 (PA2).\n"
      "   Serial.begin(" +
      std::to_string(BitRate(settings)) + ") in setup() first. */\n";
  entry += "void say_" + name + "() {\n";
  // For an empty text CodeArray declared no array, so the loop that names it must be left out too.
  // The function still sends the closing 0x01.
  if (!codes.empty()) {
    // sizeof gives the number of codes because the elements are uint8_t, one byte each; a wider
    // type would need a division.
    entry += "  for (size_t i = 0; i < sizeof " + name + "; i++) {\n";
    entry += "    Serial.write(" + name + "[i]);\n";
    entry += "    delay(" + wait + ");\n";
    entry += "  }\n";
  }
  return entry + "  Serial.write(0x01);\n}\n";
}

std::string JsonEntry(std::string_view text, std::span<const Code> codes) {
  std::string codeItems, names, durations;
  for (const Code& code : codes) {
    const AllophoneInfo& allophone = Allophone(code.allophone);
    // Chosen before codeItems grows, so one test serves all three lists and their items stay in
    // step.
    const char* comma = codeItems.empty() ? "" : ",";
    codeItems += comma + std::to_string(code.allophone);
    names += comma + JsonString(allophone.name);
    durations += comma + std::to_string(allophone.durationMs);
  }
  return "{\"text\":" + JsonString(text) + ",\"codes\":[" + codeItems + "],\"names\":[" + names +
         "],\"durations\":[" + durations + "]}\n";
}

}  // namespace

// The match is exact, case included: "json" is found, "JSON" is not.
std::optional<TListingFormat> ListingFormatByName(std::string_view name) {
  for (const TFormatName& entry : kFormatNames)
    if (name == entry.name) return entry.format;
  return std::nullopt;
}

std::string ListingName(std::string_view text) {
  std::string name;
  for (const char c : text) {
    // A run of other characters becomes one underscore, and none is put at the start: "Hello,
    // world!" gives "hello_world_", whose last underscore is stripped below. Bytes of non-ASCII
    // letters count as other characters.
    if (IsAsciiLetterOrDigit(c)) {
      name += AsciiLower(c);
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  if (name.size() > kLongestName) {
    // A single word longer than the limit has no underscore to go back to and stays cut at 32
    // characters.
    name.resize(kLongestName);
    // Cut after a whole word where there is one.
    if (const std::size_t blank = name.rfind('_'); blank != std::string::npos && blank > 0)
      name.resize(blank);
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (name.empty()) return "codes";
  if (name[0] >= '0' && name[0] <= '9') return "codes_" + name;
  // Has to follow the shortening, which can itself leave a taken name: "for" and one word of 40
  // letters are cut back to "for", which becomes "for_codes".
  if (std::find(std::begin(kTakenNames), std::end(kTakenNames), name) != std::end(kTakenNames))
    return name + "_codes";
  return name;
}

// Judges a name as it stands, where ListingName makes one. Capitals and leading underscores pass,
// and case counts: "loop" is refused, "Loop" is not. The test for an empty name must come first,
// since name[0] is read next.
bool IsListingName(std::string_view name) {
  const auto allowed = [](char c) { return IsAsciiLetterOrDigit(c) || c == '_'; };
  return !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
         std::all_of(name.begin(), name.end(), allowed) &&
         std::find(std::begin(kTakenNames), std::end(kTakenNames), name) == std::end(kTakenNames);
}

TCodeListing::TCodeListing(TListingFormat format, const TSerialSettings& settings)
    : FFormat(format), FSettings(settings) {}

std::string TCodeListing::Head() const {
  // An Arduino sketch has the fixed-width types from its core header, while plain C needs the
  // include for uint8_t.
  return FFormat == TListingFormat::C ? "#include <stdint.h>\n" : "";
}

std::string TCodeListing::UniqueName(std::string name) {
  // Numbers are added to the base, not to the previous try: three entries named "hello" become
  // hello, hello_2 and hello_3. A numbered name that is already in the set is skipped.
  const std::string base = name;
  for (int n = 2; FNames.contains(name); ++n) name = base + "_" + std::to_string(n);
  FNames.insert(name);
  return name;
}

std::string TCodeListing::Entry(std::string_view text, std::span<const Code> codes,
                                std::string name) {
  switch (FFormat) {
    case TListingFormat::Hex: return HexList(codes) + "\n";
    case TListingFormat::Names: return NameList(codes) + "\n";
    case TListingFormat::C:
      // An empty name asks for one made from the text. A given name goes into the code without a
      // test here, so it must already be a valid identifier.
      return CEntry(text, codes, UniqueName(name.empty() ? ListingName(text) : std::move(name)));
    case TListingFormat::Arduino:
      return ArduinoEntry(
          text, codes, UniqueName(name.empty() ? ListingName(text) : std::move(name)), FSettings);
    case TListingFormat::Bin: {
      std::string bytes;
      // No newline follows, as it would be one more byte among the codes. Code 0 is a null byte,
      // so the result has to be written by its size, not as a C string.
      for (const Code& code : codes) bytes += static_cast<char>(code.allophone);
      return bytes;
    }
    case TListingFormat::Json: return JsonEntry(text, codes);
  }
  return {};
}

}  // namespace tellora
