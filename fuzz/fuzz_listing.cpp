// The code listings on any text and any options file: the text's lines are translated and
// written in every format, the Arduino fragment with the options file's bit rate and waits. The
// input is the options file, a NUL, then the text (no NUL: the text alone). The C and Arduino
// listings are read back as C would read them: outside their comments they hold only the
// listing's own punctuation, no comment holds the start or the end of another, and their
// arrays hold the codes; the JSON lines parse and hold the codes too.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "code_listing.h"
#include "diagnostics.h"
#include "hardware_output.h"
#include "tellora/translator.hpp"

using tellora::fuzz::Fail;

namespace {

// Turns each input into an options file and a text, translates the text line by line and checks
// that every listing format gives the same codes back. The codes gathered from the translator are
// the reference; ReadC and JsonValue recover them from the finished listings by their own parsing.
// LLVMFuzzerInitialize has to run first, because it sets the path kept here, which each run
// overwrites with its own options. Any mismatch ends in Fail, which aborts the process.
std::string gIniPath;

// Says which bit rates the Arduino listing should accept: "+9600" passes, "0", "-1" and
// "2147483648" do not. The limit of 10 characters after the sign leaves room for 2147483647 and
// keeps value far below the range of long long.
bool IsPositiveNumber(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.size() > 10) return false;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value > 0 && value <= 2147483647;
}

// Slash, star, quotes and the minus sign are missing on purpose of the check: a comment mark or
// quoted text that ends up outside a comment makes ReadC fail.
bool IsCodeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_ \n(){}[];=<+.,").find(c) != std::string_view::npos;
}

// The bytes of the 0xNN items outside the comments, after checking what lies outside and inside.
std::vector<std::uint8_t> ReadC(std::string_view listing) {
  std::vector<std::uint8_t> bytes;
  std::string code;
  while (!listing.empty()) {
    if (listing.starts_with("/*")) {
      const std::size_t end = listing.find("*/", 2);
      if (end == std::string_view::npos) Fail("a comment that does not end", listing);
      const std::string_view body = listing.substr(2, end - 2);
      if (body.find("/*") != std::string_view::npos) Fail("a comment within a comment", body);
      for (const char c : body)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F)
          Fail("a control character in a comment", body);
      listing.remove_prefix(end + 2);
      code += ' ';
      continue;
    }
    if (!IsCodeChar(listing[0]))
      Fail("a character outside the listing's own", listing.substr(0, 40));
    code += listing[0];
    listing.remove_prefix(1);
  }
  // The words of the code; a hexadecimal one is a code (names never begin with a digit).
  const auto isWordChar = [](char c) {
    return IsCodeChar(c) && std::isalnum(static_cast<unsigned char>(c));
  };
  for (std::size_t at = 0; at < code.size();) {
    if (!isWordChar(code[at]) && code[at] != '_') {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < code.size() && (isWordChar(code[end]) || code[end] == '_')) ++end;
    // The word runs to the first character that is no letter, digit or underscore: "0x0F," gives
    // "0x0F", four characters long, and the byte 15.
    const std::string word = code.substr(at, end - at);
    if (word.starts_with("0x")) {
      if (word.size() != 4) Fail("a hex item that is not two digits", word);
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(word.substr(2), nullptr, 16)));
    }
    at = end;
  }
  return bytes;
}

// A minimal JSON reader: true when text[at...] is one value, at moved past it.
bool JsonValue(std::string_view text, std::size_t& at, std::vector<int>* numbers = nullptr);

// On success at stands just behind the closing quote; on failure it may have moved, so callers
// give up at once. Bytes from 0x80 up are accepted, since c is unsigned and only values below 0x20
// are refused.
bool JsonString(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] != '"') return false;
  for (++at; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '"') return ++at, true;
    if (c < 0x20) return false;
    if (c == '\\') {
      if (++at >= text.size()) return false;
      if (text[at] == 'u') {
        // Here at is on the u, so four more characters must exist; the loop's own step then moves
        // past the last of them.
        if (at + 4 >= text.size()) return false;
        at += 4;
      } else if (std::string_view("\"\\/bfnrt").find(text[at]) == std::string_view::npos) {
        return false;
      }
    }
  }
  return false;
}

// Calls itself for the items of arrays and objects and takes no blanks between tokens. Numbers are
// gathered only where numbers is not null: {"n":7,"codes":[24,5]} adds 24 and 5 but not the 7.
bool JsonValue(std::string_view text, std::size_t& at, std::vector<int>* numbers) {
  if (at >= text.size()) return false;
  if (text[at] == '"') return JsonString(text, at);
  if (text[at] >= '0' && text[at] <= '9') {
    int value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      value = value * 10 + (text[at++] - '0');
    if (numbers != nullptr) numbers->push_back(value);
    return true;
  }
  const bool object = text[at] == '{';
  if (!object && text[at] != '[') return false;
  const char close = object ? '}' : ']';
  // The empty array or object is settled here, so the loop can demand a value after the opening
  // bracket and after each comma; "[1,]" is therefore refused.
  if (++at < text.size() && text[at] == close) return ++at, true;
  for (;;) {
    std::vector<int>* items = numbers;
    if (object) {
      const std::size_t key = at;
      if (!JsonString(text, at) || at >= text.size() || text[at++] != ':') return false;
      // By now at is past the colon, which is why the key is compared with its quotes and the
      // colon included. Under any other key the values are parsed but not gathered.
      items = text.substr(key, at - key) == "\"codes\":" ? numbers : nullptr;
    }
    if (!JsonValue(text, at, items)) return false;
    if (at >= text.size()) return false;
    if (text[at] == close) return ++at, true;
    if (text[at++] != ',') return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/tellora-fuzz-listing-XXXXXX";
  // mkdtemp fills in the X's in place, giving each fuzzing process its own folder, so that
  // parallel runs do not overwrite each other's options file.
  if (mkdtemp(folder) == nullptr) std::abort();
  gIniPath = std::string(folder) + "/tellora.ini";
  // atexit takes a plain function, so the lambda can capture nothing and reads the global path.
  // The file goes first because rmdir removes only an empty folder.
  std::atexit([] {
    std::remove(gIniPath.c_str());
    rmdir(gIniPath.substr(0, gIniPath.rfind('/')).c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  // The stream is a temporary that closes at the end of this statement, so the options are on disk
  // before they are loaded below. Truncating drops what the previous input left.
  std::ofstream(gIniPath, std::ios::binary | std::ios::trunc)
      << (nul == std::string_view::npos ? std::string_view() : input.substr(0, nul));
  const tellora::TSerialSettings settings =
      tellora::LoadSerialSettings(tellora::TIniFile(gIniPath));
  std::string_view text = nul == std::string_view::npos ? input : input.substr(nul + 1);

  tellora::fuzz::TStderrCapture diagnostics;
  tellora::Translator translator;
  std::vector<std::string> lines;
  std::vector<std::vector<tellora::Code>> codes;
  std::vector<std::uint8_t> allCodes;
  while (!text.empty()) {
    const std::string_view line = text.substr(0, text.find('\n'));
    // The last line may have no line feed to step over: for "ab" the step is min(2, 3) = 2. A
    // final line feed adds no empty line, so "a\n" is one line.
    text.remove_prefix(std::min(text.size(), line.size() + 1));
    tellora::CodeString translated;
    translator.Translate(line, translated);
    lines.emplace_back(line);
    codes.emplace_back(translated.begin(), translated.end());
    for (const tellora::Code& code : translated) allCodes.push_back(code.allophone);
  }
  // Release restores the real stderr before the check starts, so that a message from Fail, here or
  // further down, is not lost in the capture buffer.
  tellora::fuzz::CheckDiagnostics(diagnostics.Release());

  using tellora::TListingFormat;
  for (const TListingFormat format :
       {TListingFormat::C, TListingFormat::Arduino, TListingFormat::Json, TListingFormat::Bin,
        TListingFormat::Hex}) {
    tellora::TCodeListing listing(format, settings);
    std::string out = listing.Head();
    try {
      for (std::size_t i = 0; i < lines.size(); ++i) out += listing.Entry(lines[i], codes[i]);
    } catch (const tellora::EConvertError&) {
      // A refusal is right only for an Arduino listing that has a line to write and a bit rate
      // that is no positive number. The Arduino case below checks the reverse, that such a rate
      // did not get through.
      if (format != TListingFormat::Arduino || lines.empty() || IsPositiveNumber(settings.BaudRate))
        Fail("a listing refused", settings.BaudRate);
      continue;
    }
    switch (format) {
      case TListingFormat::C:
        // ReadC gets what follows the first line feed. Should there be none, npos + 1 wraps to 0
        // and the whole listing is read.
        if (ReadC(out.substr(out.find('\n') + 1)) != allCodes)
          Fail("the C arrays hold other codes", out);
        break;
      case TListingFormat::Arduino: {
        if (!lines.empty() && !IsPositiveNumber(settings.BaudRate))
          Fail("a bit rate that is no number went into the sketch", settings.BaudRate);
        // Each fragment sends the closing 0x01 after the codes of its array.
        std::vector<std::uint8_t> sent;
        // A line without codes still adds its 0x01: two lines with the codes {24} and {} give 24,
        // 1, 1.
        for (const auto& lineCodes : codes) {
          for (const tellora::Code& code : lineCodes) sent.push_back(code.allophone);
          sent.push_back(0x01);
        }
        if (ReadC(out) != sent) Fail("the Arduino arrays hold other codes", out);
        break;
      }
      case TListingFormat::Json: {
        std::vector<int> numbers;
        for (std::string_view rest = out; !rest.empty();) {
          const std::string_view line = rest.substr(0, rest.find('\n'));
          rest.remove_prefix(line.size() + 1);
          std::size_t at = 0;
          // One value must fill the line; anything left behind it counts as a failure. The numbers
          // of all lines collect in one vector, in the order of allCodes.
          if (!JsonValue(line, at, &numbers) || at != line.size())
            Fail("a JSON line that does not parse", line);
        }
        if (std::vector<std::uint8_t>(numbers.begin(), numbers.end()) != allCodes)
          Fail("the JSON lines hold other codes", out);
        break;
      }
      case TListingFormat::Bin:
        if (std::vector<std::uint8_t>(out.begin(), out.end()) != allCodes)
          Fail("the bytes are other codes", {});
        break;
      default:
        if (ReadC(out) != allCodes) Fail("the hex lists hold other codes", out);
        break;
    }
  }
  return 0;
}
