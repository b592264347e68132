/*
 * Reads a typed list of allophones into codes and writes codes back as hexadecimal numbers or
 * names. ParseCodeList cuts the text into words, and CodeOfWord takes each as a number or a name
 * by its first character. The first word that is neither ends the parse with a CodeListError,
 * which carries the word and, for a name, the nearest ones.
 */
#include <charconv>

#include "speech/allophones.h"
#include "tellora/codes.hpp"

namespace tellora {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

std::string NameMessage(const std::string& word, const std::vector<std::string>& nearest) {
  std::string message = "unknown allophone \"" + word + "\"";
  if (nearest.empty()) return message;
  message += " (nearest: ";
  for (std::size_t i = 0; i < nearest.size(); ++i) message += (i > 0 ? ", " : "") + nearest[i];
  return message + ")";
}

// The word must not be empty, as its first character is read unchecked. No allophone name begins
// with a digit or a sign, so none is mistaken for a number.
bool IsNumber(std::string_view word) {
  return word[0] == '-' || word[0] == '+' || (word[0] >= '0' && word[0] <= '9');
}

std::string Message(const std::string& word, const std::vector<std::string>& nearest) {
  if (!word.empty() && IsNumber(word))
    return "\"" + word + "\" is not an allophone code (0 to 63, or 0x00 to 0x3F)";
  return NameMessage(word, nearest);
}

// A code written as a number: decimal, or hexadecimal after 0x.
std::optional<int> CodeNumber(std::string_view word) {
  int base = 10;
  // "0x" alone stays decimal; the parse then stops at the x and the word is refused.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // The test of end refuses trailing letters as in "12a". A leading plus is refused too, since
  // from_chars does not take one.
  if (error != std::errc() || end != word.data() + word.size() || value < 0 ||
      value >= kAllophoneCount)
    return std::nullopt;
  return value;
}

Code CodeOfWord(std::string_view word) {
  if (IsNumber(word)) {
    if (const std::optional<int> code = CodeNumber(word)) return {static_cast<std::uint8_t>(*code)};
    throw CodeListError(std::string(word), {});
  }
  if (const std::optional<int> code = AllophoneByNameIgnoringCase(word))
    return {static_cast<std::uint8_t>(*code)};
  throw CodeListError(std::string(word), NearestAllophoneNames(word));
}

}  // namespace

std::string HexList(std::span<const Code> codes) {
  // "0xHH, " for each code, put together by hand: `tellora hex` does this for every code it prints.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Six characters a code, spaces to begin with, so the loop writes five and steps over the sixth.
  // Code 31 becomes "0x1F, ", and the list ends with a comma and a space.
  std::string list(codes.size() * 6, ' ');
  char* at = list.data();
  for (const Code& code : codes) {
    at[0] = '0';
    at[1] = 'x';
    at[2] = kDigits[code.allophone >> 4];
    at[3] = kDigits[code.allophone & 0xF];
    at[4] = ',';
    at += 6;
  }
  return list;
}

std::string NameList(std::span<const Code> codes) {
  std::string list;
  for (const Code& code : codes) {
    if (!list.empty()) list += ' ';
    // Allophone throws for a code of 64 or more.
    list += Allophone(code.allophone).name;
  }
  return list;
}

CodeListError::CodeListError(std::string word, std::vector<std::string> nearest)
    : std::invalid_argument(Message(word, nearest)),
      FWord(std::move(word)),
      FNearest(std::move(nearest)) {}

std::vector<Code> ParseCodeList(std::string_view text) {
  std::vector<Code> codes;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSeparator(text[i])) {
      ++i;
      continue;
    }
    // text[i] is no separator here, so the word has at least one character and i moves on.
    std::size_t end = i;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    codes.push_back(CodeOfWord(text.substr(i, end - i)));
    i = end;
  }
  return codes;
}

}  // namespace tellora
