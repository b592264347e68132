#include "message.h"

#include <cstdint>

#include "tellora/ssml.hpp"

namespace tellora::speechd {

namespace {

// The marks that the translator reads as pauses.
constexpr std::string_view kPauseMarks = "!,-.:;?";
// The pause between the words of a spelled text: PA4, 100 ms.
constexpr int kWordGap = 3;

struct TChar {
  std::string_view bytes;
  std::uint32_t cp;
};

// The first character of text; a byte that begins no valid UTF-8 sequence stands for itself.
TChar FirstChar(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0xC2   ? 1
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 1;
  if (length == 1 || text.size() < length) return {text.substr(0, 1), lead};
  std::uint32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {text.substr(0, 1), lead};
    cp = (cp << 6) | (next & 0x3F);
  }
  const bool shortest = cp >= (length == 3 ? 0x800u : length == 4 ? 0x10000u : 0x80u);
  if (!shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return {text.substr(0, 1), lead};
  return {text.substr(0, length), cp};
}

// Takes the first character off text.
TChar TakeChar(std::string_view& text) {
  const TChar c = FirstChar(text);
  text.remove_prefix(c.bytes.size());
  return c;
}

bool IsDigit(std::uint32_t cp) { return cp >= '0' && cp <= '9'; }
// The letters of Latin-1, the characters the translator reads.
bool IsLetter(std::uint32_t cp) {
  return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
         (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7);
}
bool IsBlank(std::uint32_t cp) { return cp == ' ' || (cp >= '\t' && cp <= '\r') || cp == 0xA0; }

enum class TCharClass {
  Word,  // read as part of a word or a number
  Blank,
  Mark,    // a pause
  Symbol,  // named, or left out when no punctuation is read
};

TCharClass Classify(std::uint32_t cp, std::uint32_t before, std::uint32_t after) {
  if (IsLetter(cp) || IsDigit(cp)) return TCharClass::Word;
  if (cp == '\'' && IsLetter(before) && IsLetter(after)) return TCharClass::Word;  // "don't"
  if (cp == '$' && IsDigit(after)) return TCharClass::Word;                        // an amount
  if (IsBlank(cp)) return TCharClass::Blank;
  if (cp < 0x80 && kPauseMarks.find(static_cast<char>(cp)) != std::string_view::npos)
    return TCharClass::Mark;
  return TCharClass::Symbol;
}

// Collects codes from text, which goes to the translator in runs, and from characters spelled
// one by one between the runs.
class TCodeBuilder {
 public:
  TCodeBuilder(Translator& translator, std::vector<Code>& codes)
      : FTranslator(translator), FCodes(codes) {}

  void Text(std::string_view text) { FPending += text; }
  void Spell(std::string_view character) {
    Flush();
    FTranslator.Spell(character, FSpelled);
    FCodes.insert(FCodes.end(), FSpelled.begin(), FSpelled.end());
  }
  void Pause(int allophone) {
    Flush();
    FCodes.push_back({static_cast<std::uint8_t>(allophone), false, 0});
  }
  // Translates the text collected; gives the number of codes so far.
  std::size_t Flush() {
    if (!FPending.empty()) TranslateText(FTranslator, FPending, FCodes);
    FPending.clear();
    return FCodes.size();
  }

 private:
  Translator& FTranslator;
  std::vector<Code>& FCodes;
  std::string FPending;
  CodeString FSpelled;
};

// Marks between two characters of a word or a number ("3.5", "x-ray") are the translator's to read.
void ReadText(TCodeBuilder& out, std::string_view text, TPunctuation punctuation) {
  std::uint32_t before = ' ';
  while (!text.empty()) {
    const TChar c = TakeChar(text);
    const std::uint32_t after = text.empty() ? ' ' : FirstChar(text).cp;
    switch (Classify(c.cp, before, after)) {
      case TCharClass::Word: out.Text(c.bytes); break;
      case TCharClass::Blank: out.Text(c.cp < 0x80 ? c.bytes : " "); break;
      case TCharClass::Mark: {
        const bool inWord = Classify(before, ' ', ' ') == TCharClass::Word &&
                            Classify(after, ' ', ' ') == TCharClass::Word;
        if (punctuation == TPunctuation::All && !inWord) out.Spell(c.bytes);
        out.Text(c.bytes);
        break;
      }
      case TCharClass::Symbol:
        if (punctuation == TPunctuation::None) {
          out.Text(" ");
        } else {
          out.Spell(c.bytes);
        }
        break;
    }
    before = c.cp;
  }
}

// Every character named; a run of blanks is a pause between words.
void SpellText(TCodeBuilder& out, std::string_view text) {
  bool blank = false;
  while (!text.empty()) {
    const TChar c = TakeChar(text);
    if (IsBlank(c.cp)) {
      blank = true;
      continue;
    }
    if (blank && out.Flush() > 0) out.Pause(kWordGap);
    blank = false;
    out.Spell(c.bytes);
  }
}

void ReadPart(TCodeBuilder& out, std::string_view text, const TSpeechSettings& settings) {
  if (settings.spelling) {
    SpellText(out, text);
  } else {
    ReadText(out, text, settings.punctuation);
  }
}

bool IsOneCharacter(std::string_view text) {
  return !text.empty() && FirstChar(text).bytes.size() == text.size();
}

// "shift_a", "control_alt_x", "kp-enter": the parts joined by '_' one after another, a part of
// one character by its name.
void ReadKey(TCodeBuilder& out, std::string_view key) {
  while (!key.empty()) {
    const std::size_t end = key.find('_');
    const std::string_view part = key.substr(0, end);
    if (IsOneCharacter(part)) {
      out.Spell(part);
    } else {
      std::string words(part);
      for (char& c : words) {
        if (c == '-') c = ' ';
      }
      out.Text(words + ' ');
    }
    if (end == std::string_view::npos) break;
    key.remove_prefix(end + 1);
  }
}

}  // namespace

TMessage ReadMessage(Translator& translator, TMessageKind kind, std::string_view body,
                     const TSpeechSettings& settings) {
  TMessage message;
  TCodeBuilder out(translator, message.codes);
  switch (kind) {
    case TMessageKind::Text: {
      const MarkedText text = ReadSsml(body);
      std::size_t start = 0;
      for (const IndexMark& mark : text.marks) {
        ReadPart(out, std::string_view(text.text).substr(start, mark.offset - start), settings);
        message.marks.push_back({out.Flush(), mark.name});
        start = mark.offset;
      }
      ReadPart(out, std::string_view(text.text).substr(start), settings);
      break;
    }
    case TMessageKind::Character:
      if (IsOneCharacter(body)) {
        out.Spell(body);
      } else {
        ReadPart(out, body, settings);
      }
      break;
    case TMessageKind::Key: ReadKey(out, body); break;
    case TMessageKind::SoundIcon: break;
  }
  out.Flush();
  return message;
}

}  // namespace tellora::speechd
