// The reader: a four-character look-ahead window over the text, and the dispatch to token readers.
#include <cstdio>

#include "sp0256emulator.h"
#include "translator/char_names.h"
#include "translator/char_class.h"

namespace tellora {

namespace {
constexpr std::int32_t kLineFeed = '\n';
}

void TSP0256Emulator::Translate(const char* text) {
  for (std::int32_t& w : FWindow) w = kLineFeed;
  FCodes[0] = 0;
  FCodeCount = 0;
  FOverflowReported = false;
  FReadPos = text;
  NextChar();
  while (FWindow[0] != 0) {
    const std::int32_t w0 = FWindow[0];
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
  FReadPos = nullptr;
}

// Bytes are taken as signed 8-bit values, as the window holds them.
static std::int32_t ReadByte(const char*& readPos) {
  return static_cast<std::int32_t>(static_cast<signed char>(*readPos++));
}

void TSP0256Emulator::NextChar() {
  std::int32_t* w = FWindow;
  const bool refill = w[0] == kLineFeed && w[1] == kLineFeed && w[2] == kLineFeed &&
                      w[3] == kLineFeed;
  if (refill) {
    // Fill from the text, stopping at a line feed (the rest keep theirs) or at the end.
    for (int i = 0; i < 4; ++i) {
      w[i] = ReadByte(FReadPos);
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
  // and later bytes follow it, so translation always runs on to the NUL.
  if (w[3] != kLineFeed && w[3] != 0) w[3] = ReadByte(FReadPos);
}

bool TSP0256Emulator::IsPauseChar(std::int32_t ch) {
  // Only the low eight bits count, so no byte above 0x7F is a pause character.
  switch (ch & 0xFF) {
    case '!': case ',': case '-': case '.': case ':': case ';': case '?':
      return true;
    default:
      return false;
  }
}

void TSP0256Emulator::ReadPause() {
  const char pause[3] = {static_cast<char>(FWindow[0]), ' ', '\0'};
  MatchRuleList(pause, 0, kPunctuationRules);
  do {
    NextChar();
  } while (IsPauseChar(FWindow[0]));
}

void TSP0256Emulator::ReadOther() {
  const std::int32_t w0 = FWindow[0];
  if (w0 == kLineFeed) {
    if (FOutStream != nullptr) std::fputc('\n', FOutStream);
  } else if (!IsWhiteSpace(w0)) {
    SpellChar(w0);
  }
  NextChar();
}

void TSP0256Emulator::SpellChar(std::int32_t ch) { AddNotation(kCharNames[ch & 0x7F]); }

}  // namespace tellora
