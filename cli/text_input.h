#pragma once
// The text a command reads: its arguments, or standard input a line at a time. Standard input is
// read in blocks of bounded size, so that a line of any length costs no more memory than a
// block: a longer line comes in parts, each cut after a blank where there is one. A byte-order
// mark makes UTF-16 or UTF-32 input read as such (and a UTF-8 one is dropped); NUL bytes are
// skipped, with one warning.

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "tellora/codes.hpp"
#include "tellora/translator.hpp"

namespace tellora::cli {

// Standard input or a file could not be read (a folder, a closed descriptor, a terminal that hung
// up): "cannot read standard input: Is a directory".
class ETextInputError : public std::runtime_error {
 public:
  ETextInputError(const std::string& name, const std::error_code& ec)
      : std::runtime_error("cannot read " + name + ": " + ec.message()) {}
};

class TTextInput {
 public:
  // A part holds at most this many bytes.
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  // The text of the arguments: one line, handed on whole.
  explicit TTextInput(std::string text);
  // Standard input, or the stream of a file that name names for messages; the warning about NUL
  // bytes goes to err. blockBytes is smaller only in tests.
  TTextInput(std::istream& in, std::ostream& err, std::size_t blockBytes = kBlockBytes,
             std::string name = "standard input");

  // The next part of a line; endsLine tells whether its line ends with it. False at the end of
  // the text. Throws ETextInputError when standard input cannot be read.
  bool Next(std::string& part, bool& endsLine);
  // The bytes of the text read so far.
  std::uint64_t BytesRead() const { return FBytesRead; }

 private:
  enum class TCoding { Bytes, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

  std::istream* FIn = nullptr;
  std::size_t FBlockBytes = kBlockBytes;
  std::ostream* FErr = nullptr;
  std::string FName;
  std::string FArguments;
  bool FArgumentsGiven = false;
  TCoding FCoding = TCoding::Bytes;
  bool FStarted = false;
  bool FInLine = false;  // a part of the current line has been handed on
  bool FWarnedNul = false;
  std::string FCarry;      // what followed the cut of the last part
  std::string FLookAhead;  // bytes read while looking for a byte-order mark
  std::string FDecoded;    // UTF-8 bytes of a character decoded but not yet taken
  std::size_t FDecodedNext = 0;
  std::optional<unsigned long> FHeldUnit;  // a UTF-16 unit read ahead of its turn
  std::uint64_t FBytesRead = 0;

  int StreamByte();
  int RawByte();
  void Start();
  int NextByte();
  bool DecodeCharacter();
  void Cut(std::string& part);
};

// The codes of a command's text piece by piece, each piece translated whole (see
// Translator::TranslatePiece).
class TCodePieces {
 public:
  TCodePieces(TTextInput& input, Translator& translator) : FInput(input), FTranslator(translator) {}

  // The codes of the next piece; endsLine tells whether it is the last piece of its line. False
  // at the end of the text.
  bool Next(CodeString& codes, bool& endsLine);

 private:
  TTextInput& FInput;
  Translator& FTranslator;
  std::string FPart;
  std::string_view FRest;
  TextEncoding FEncoding = TextEncoding::Detect;
  bool FPartEndsLine = false;
  bool FHavePart = false;
};

// The codes of a command's text piece by piece: translated, or with --codes (codeList) read as
// lists of codes, a part of a line at a time. Next throws CodeListError at a word that is no
// allophone.
class TTextCodes {
 public:
  TTextCodes(TTextInput& input, Translator& translator, bool codeList)
      : FInput(input), FCodeList(codeList), FPieces(input, translator) {}

  // The codes of the next piece; endsLine tells whether it is the last piece of its line. False
  // at the end of the text.
  bool Next(std::vector<Code>& codes, bool& endsLine);

 private:
  TTextInput& FInput;
  bool FCodeList;
  TCodePieces FPieces;
  CodeString FPiece;
  std::string FPart;
};

}  // namespace tellora::cli
