// The reader: a four-character look-ahead window over the text, and the dispatch to token readers.
#include "translator/char_class.h"
#include "translator/char_names.h"
#include "translator/text_encoding.h"
#include "translator/translator_impl.h"

namespace tellora {

namespace {
constexpr std::int32_t kLineFeed = '\n';
}

void Translator::Impl::Translate(std::string_view text, CodeString& codes, TextEncoding encoding) {
  for (std::int32_t& w : FWindow) w = kLineFeed;
  StartReading(text, codes, encoding);
  NextChar();
  while (FWindow[0] != 0) {
    const std::int32_t w0 = FWindow[0];
    if (!IsLetter(w0) && w0 != '\'' && !IsWhiteSpace(w0)) FCue = TCue::None;
    if (IsDigit(w0)) {
      ReadNumber();
    } else if (IsLetter(w0) || w0 == '\'') {
      ReadWord();
    } else if (IsPauseChar(w0)) {
      ReadPause();
    } else if (w0 == '$' && IsDigit(FWindow[1])) {
      ReadMoney();
    } else {
      ReadOther();
    }
  }
  EndReading();
}

void Translator::Impl::Spell(std::string_view text, CodeString& codes, TextEncoding encoding) {
  StartReading(text, codes, encoding);
  while (const std::int32_t ch = ReadChar()) SpellChar(ch);
  EndReading();
}

void Translator::Impl::StartReading(std::string_view text, CodeString& codes,
                                    TextEncoding encoding) {
  codes.Clear();
  FCodes = &codes;
  FReadPos = text.data();
  FTextEnd = text.data() + text.size();
  FUtf8 = encoding == TextEncoding::Utf8 ||
          (encoding == TextEncoding::Detect && DetectEncoding(text) == TextEncoding::Utf8);
  FPending.size = 0;
  FPendingNext = 0;
  FWordStart = false;
  FPause = 0;
  FCue = TCue::None;
}

void Translator::Impl::EndReading() {
  FReadPos = FTextEnd = nullptr;
  FCodes = nullptr;
}

// The next character of the text as the window holds it: an 8-bit character taken as a signed
// value; 0 at the end.
std::int32_t Translator::Impl::ReadChar() {
  const auto asWindow = [](unsigned char byte) {
    return static_cast<std::int32_t>(static_cast<signed char>(byte));
  };
  if (FPendingNext < FPending.size) return asWindow(FPending.bytes[FPendingNext++]);
  if (FReadPos == FTextEnd) return 0;
  const auto byte = static_cast<unsigned char>(*FReadPos);
  // ASCII is the same in both encodings, and most of any English text.
  if (!FUtf8 || byte < 0x80) {
    ++FReadPos;
    return asWindow(byte);
  }
  FPending = Latin1Of(FReadPos, FTextEnd);
  FPendingNext = 1;
  return asWindow(FPending.bytes[0]);
}

void Translator::Impl::NextChar() {
  std::int32_t* w = FWindow;
  const bool refill =
      w[0] == kLineFeed && w[1] == kLineFeed && w[2] == kLineFeed && w[3] == kLineFeed;
  if (refill) {
    // Fill from the text, stopping at a line feed (the rest keep theirs) or at the end.
    for (int i = 0; i < 4; ++i) {
      w[i] = ReadChar();
      if (w[i] == 0) {
        for (int j = i + 1; j < 4; ++j) w[j] = 0;
        return;
      }
      if (w[i] == kLineFeed) return;
    }
    return;
  }
  w[0] = w[1];
  w[1] = w[2];
  w[2] = w[3];
  // Nothing is read behind a line feed or the end. The byte 0xFF (-1) is read like any other,
  // and later bytes follow it, so translation always runs on to the end.
  if (w[3] != kLineFeed && w[3] != 0) w[3] = ReadChar();
}

bool Translator::Impl::IsPauseChar(std::int32_t ch) {
  // Only the low eight bits count, so no byte above 0x7F is a pause character.
  switch (ch & 0xFF) {
    case '!':
    case ',':
    case '-':
    case '.':
    case ':':
    case ';':
    case '?': return true;
    default: return false;
  }
}

void Translator::Impl::ReadPause() {
  const char pause[3] = {static_cast<char>(FWindow[0]), ' ', '\0'};
  FWordStart = false;
  FPause = pause[0];
  MatchRuleList(pause, 0, kPunctuationRules);
  FPause = 0;
  do {
    NextChar();
  } while (IsPauseChar(FWindow[0]));
}

// A line feed gives no codes, like other white space.
void Translator::Impl::ReadOther() {
  if (!IsWhiteSpace(FWindow[0])) SpellChar(FWindow[0]);
  NextChar();
}

void Translator::Impl::SpellChar(std::int32_t ch) { SayWord(kCharNames[ch & 0x7F]); }

void Translator::Impl::SayWord(const char* notation) {
  FWordStart = true;
  AddNotation(notation);
}

}  // namespace tellora
