// The command's standard input on arbitrary bytes: parts of bounded size that lose no character,
// each valid UTF-8 when the input is UTF-8, UTF-16 or UTF-32, and at most one warning.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "tellora/translator.hpp"
#include "text_input.h"

using tellora::fuzz::Fail;

namespace {

// The bytes of text that are neither blanks nor line feeds: what no cut may lose.
std::string Kept(std::string_view text) {
  std::string kept;
  for (const char c : text)
    if (c != ' ' && c != '\n' && c != '\0') kept += c;
  return kept;
}

// The input as it reaches the parts byte for byte, or nothing when a byte-order mark makes it
// decoded from UTF-16 or UTF-32.
std::optional<std::string_view> RawBody(std::string_view input) {
  if (input.substr(0, 3) == "\xEF\xBB\xBF") return input.substr(3);
  for (const std::string_view mark : {std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF"),
                                      std::string_view("\0\0\xFE\xFF", 4)}) {
    if (input.substr(0, mark.size()) == mark) return std::nullopt;
  }
  return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::istringstream in{std::string(input)};
  std::ostringstream warnings;
  // Small blocks, so that short inputs are cut as long lines are.
  constexpr std::size_t kBlockBytes = 16;
  tellora::cli::TTextInput text(in, warnings, kBlockBytes);
  const std::optional<std::string_view> raw = RawBody(input);
  const bool utf8 = !raw || tellora::DetectEncoding(*raw) == tellora::TextEncoding::Utf8;
  std::string part, joined;
  bool endsLine = false;
  while (text.Next(part, endsLine)) {
    if (part.size() > kBlockBytes) Fail("a part larger than a block", part);
    if (part.find('\n') != std::string::npos) Fail("a part holding a line feed", part);
    if (utf8 && tellora::DetectEncoding(part) != tellora::TextEncoding::Utf8)
      Fail("a part cut inside a character", part);
    joined += part;
  }
  if (raw && Kept(joined) != Kept(*raw)) Fail("a part lost or changed bytes", input.substr(0, 64));
  const std::string said = warnings.str();
  if (!said.empty() && (said.find('\n') != said.size() - 1 ||
                        said.rfind("tellora: the input holds NUL bytes", 0) != 0)) {
    Fail("an unexpected warning", said);
  }
  if (text.BytesRead() != size) Fail("input left unread", input.substr(0, 64));
  return 0;
}
