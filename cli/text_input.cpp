#include "text_input.h"

#include <algorithm>
#include <cerrno>

#include "files/utf8.h"

namespace tellora::cli {

namespace {

constexpr int kEnd = -1;
constexpr unsigned long kReplacement = 0xFFFD;

}  // namespace

TTextInput::TTextInput(std::string text) : FArguments(std::move(text)), FArgumentsGiven(true) {}

TTextInput::TTextInput(std::istream& in, std::ostream& err, std::size_t blockBytes,
                       std::string name)
    : FIn(&in),
      FBlockBytes(std::max<std::size_t>(blockBytes, 4)),
      FErr(&err),
      FName(std::move(name)) {}

// A file buffer throws when a read fails; other stream buffers may give the end.
int TTextInput::StreamByte() {
  std::char_traits<char>::int_type got;
  try {
    errno = 0;
    got = FIn->rdbuf()->sbumpc();
  } catch (const std::ios_base::failure& failure) {
    const int error = errno;
    throw ETextInputError(
        FName, error != 0 ? std::error_code(error, std::generic_category()) : failure.code());
  }
  if (got == std::char_traits<char>::eof()) return kEnd;
  ++FBytesRead;
  return static_cast<unsigned char>(std::char_traits<char>::to_char_type(got));
}

int TTextInput::RawByte() {
  if (FLookAhead.empty()) return StreamByte();
  const auto byte = static_cast<unsigned char>(FLookAhead.front());
  FLookAhead.erase(0, 1);
  return byte;
}

// A byte-order mark is looked for byte by byte, and a byte is read only while those before it
// agree with a mark, so that a terminal is never asked for more than the user has typed.
void TTextInput::Start() {
  FStarted = true;
  struct TMark {
    std::string_view bytes;
    TCoding coding;
  };
  // UTF-32LE before UTF-16LE, whose mark begins it.
  // clang-format off
  static constexpr TMark kMarks[] = {
      {{"\xFF\xFE\0\0", 4}, TCoding::Utf32Le}, {{"\0\0\xFE\xFF", 4}, TCoding::Utf32Be},
      {"\xEF\xBB\xBF", TCoding::Bytes},        {"\xFF\xFE", TCoding::Utf16Le},
      {"\xFE\xFF", TCoding::Utf16Be},
  };
  // clang-format on
  for (const TMark& mark : kMarks) {
    bool agrees = true;
    for (std::size_t i = 0; agrees && i < mark.bytes.size(); ++i) {
      if (i == FLookAhead.size()) {
        const int byte = StreamByte();
        // The input ends inside this mark; a shorter one may still be whole ("\xFF\xFE").
        if (byte == kEnd) {
          agrees = false;
          break;
        }
        FLookAhead += static_cast<char>(byte);
      }
      agrees = FLookAhead[i] == mark.bytes[i];
    }
    if (!agrees) continue;
    FLookAhead.erase(0, mark.bytes.size());
    FCoding = mark.coding;
    return;
  }
}

bool TTextInput::DecodeCharacter() {
  const bool utf32 = FCoding == TCoding::Utf32Le || FCoding == TCoding::Utf32Be;
  const bool bigEndian = FCoding == TCoding::Utf16Be || FCoding == TCoding::Utf32Be;
  const int unitBytes = utf32 ? 4 : 2;
  // A unit cut short by the end of the input reads as the replacement character.
  const auto unit = [&](unsigned long& value) {
    value = 0;
    for (int i = 0; i < unitBytes; ++i) {
      const int byte = RawByte();
      if (byte == kEnd) return i == 0 ? kEnd : 0;
      value = bigEndian ? (value << 8) | static_cast<unsigned long>(byte)
                        : value | static_cast<unsigned long>(byte) << (8 * i);
    }
    return 1;
  };
  unsigned long cp = 0;
  int got = 1;
  if (FHeldUnit) {
    cp = *FHeldUnit;
    FHeldUnit.reset();
  } else {
    got = unit(cp);
  }
  if (got == kEnd) return false;
  if (got == 0) cp = kReplacement;
  if (!utf32 && cp >= 0xD800 && cp <= 0xDBFF) {
    // A unit after a high surrogate that is no low one is a character of its own.
    unsigned long low = 0;
    const int gotLow = unit(low);
    if (gotLow == 1 && low >= 0xDC00 && low <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    } else {
      cp = kReplacement;
      if (gotLow == 1) FHeldUnit = low;
    }
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  FDecoded.clear();
  FDecodedNext = 0;
  AppendUtf8(FDecoded, cp);
  return true;
}

// The next byte of the text as UTF-8 (or as it stands, when it has no byte-order mark); NUL
// bytes and characters are skipped.
int TTextInput::NextByte() {
  if (!FStarted) Start();
  for (;;) {
    int byte = kEnd;
    if (FDecodedNext < FDecoded.size()) {
      byte = static_cast<unsigned char>(FDecoded[FDecodedNext++]);
    } else if (FCoding == TCoding::Bytes) {
      byte = RawByte();
    } else if (!DecodeCharacter()) {
      return kEnd;
    } else {
      continue;
    }
    if (byte != 0) return byte;
    if (!FWarnedNul) {
      *FErr
          << "tellora: the input holds NUL bytes, which are skipped (UTF-16 or UTF-32 text is read "
             "as such only after a byte-order mark)\n";
      FWarnedNul = true;
    }
  }
}

// Cuts a full block after its last blank, or where it must: before a UTF-8 character that the
// block's end cut short, which goes to the next part whole.
void TTextInput::Cut(std::string& part) {
  std::size_t cut = part.rfind(' ');
  std::size_t next = cut + 1;
  if (cut == std::string::npos || cut == 0) {
    cut = part.size();
    const auto continues = [&](std::size_t at) {
      return (static_cast<unsigned char>(part[at]) & 0xC0) == 0x80;
    };
    std::size_t lead = part.size();  // the last character's lead byte, once stepped back to
    while (lead > 0 && part.size() - lead < 3 && continues(lead - 1)) --lead;
    if (lead > 0) {
      --lead;
      const auto byte = static_cast<unsigned char>(part[lead]);
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (part.size() - lead < length) cut = lead;
    }
    next = cut;
  }
  FCarry.assign(part, next);
  part.resize(cut);
}

bool TTextInput::Next(std::string& part, bool& endsLine) {
  if (FArgumentsGiven) {
    if (FStarted) return false;
    FStarted = true;
    part = FArguments;
    endsLine = true;
    return true;
  }
  part = std::move(FCarry);
  FCarry.clear();
  for (;;) {
    if (part.size() >= FBlockBytes) {
      Cut(part);
      FInLine = true;
      endsLine = false;
      return true;
    }
    const int byte = NextByte();
    if (byte == kEnd && part.empty() && !FInLine) return false;
    if (byte == kEnd || byte == '\n') {
      FInLine = false;
      endsLine = true;
      return true;
    }
    part += static_cast<char>(byte);
  }
}

bool TCodePieces::Next(CodeString& codes, bool& endsLine) {
  if (!FHavePart) {
    if (!FInput.Next(FPart, FPartEndsLine)) return false;
    FRest = FPart;
    FEncoding = DetectEncoding(FPart);
    FHavePart = true;
  }
  FTranslator.TranslatePiece(FRest, codes, FEncoding);
  FHavePart = !FRest.empty();
  endsLine = !FHavePart && FPartEndsLine;
  return true;
}

bool TTextCodes::Next(std::vector<Code>& codes, bool& endsLine) {
  if (FCodeList) {
    if (!FInput.Next(FPart, endsLine)) return false;
    codes = ParseCodeList(FPart);
    return true;
  }
  if (!FPieces.Next(FPiece, endsLine)) return false;
  codes.assign(FPiece.begin(), FPiece.end());
  return true;
}

}  // namespace tellora::cli
