/*
 * Turns a span of text into speech codes piece by piece and tells which word is being heard. The
 * renderer pulls pieces through TReading::Next, which notes the first code of each word, while
 * TWatchedRendering notes after each Render how many codes are done at which frame.
 * THeardCodes::Now turns the clock into a code number, and WordOf turns a code number into a span
 * of the text. The words and the marks are each kept under a lock.
 */
#include "Reading.h"

#include <algorithm>

#include "sp0256emulator.h"
#include "tellora/render.hpp"

namespace {

// A word is what stands between blanks, as the translator frames words.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The length of UTF-8 text in UTF-16 units, as a text box counts.
int Utf16Length(std::string_view text) {
  int units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A continuation byte (10xxxxxx) adds nothing, a lead byte one unit, and a lead byte from 0xF0
    // up two, as its character needs a surrogate pair: C3 A9 counts 1, F0 9F 98 80 counts 2.
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

class TQuietSink final : public tellora::DiagnosticSink {
 public:
  void Report(tellora::DiagnosticKind, std::string_view) override {}
};

TQuietSink gQuiet;

// The sound device starts playing once it holds about this many frames.
constexpr double kDeviceLagSeconds = 0.023;

class TWatchedRendering final : public tellora::Rendering {
 public:
  TWatchedRendering(std::unique_ptr<tellora::Rendering> inner, std::shared_ptr<THeardCodes> heard,
                    std::shared_ptr<const void> keep)
      : FKeep(std::move(keep)), FInner(std::move(inner)), FHeard(std::move(heard)) {}

  tellora::PcmFormat Format() const override { return FInner->Format(); }
  std::size_t Render(std::span<std::int16_t> out) override {
    const std::size_t frames = FInner->Render(out);
    FFrames += frames;
    FHeard->Passed(FFrames, FInner->CodesDone());
    return frames;
  }
  std::size_t CodesDone() const override { return FInner->CodesDone(); }
  std::size_t CodeCount() const override { return FInner->CodeCount(); }

 private:
  std::shared_ptr<const void> FKeep;  // first in, last out: the inner rendering may use it
  std::unique_ptr<tellora::Rendering> FInner;
  std::shared_ptr<THeardCodes> FHeard;
  std::uint64_t FFrames = 0;
};

}  // namespace

TReading::TReading(const QString& text, TTextSpan span, const tellora::TSP0256Emulator* pronouncer)
    : FText(text.mid(span.begin, span.end - span.begin).toUtf8().toStdString()),
      FRest(FText),
      FRestPosition(span.begin),
      FWordTranslator(&gQuiet),
      FMadeUpTo(span.begin) {
  if (pronouncer == nullptr) return;
  // Both translators must pronounce alike, or the word ends found by the second would not fit the
  // codes made by the first.
  pronouncer->PronounceAlike(FTranslator);
  pronouncer->PronounceAlike(FWordTranslator);
}

bool TReading::Next(std::vector<tellora::Code>& codes) {
  codes.clear();
  // Pieces that give no codes are passed over, so true comes with at least one code.
  while (codes.empty()) {
    if (!FInLine) {
      if (FRest.empty()) return false;
      FLine = FRest.substr(0, FRest.find('\n'));
      FInLine = true;
    }
    // TranslatePiece shortens FLine from the front, so the piece it took is the old line less what
    // is left.
    const std::string_view before = FLine;
    FTranslator.TranslatePiece(FLine, FPiece, tellora::TextEncoding::Utf8);
    const std::string_view piece = before.substr(0, before.size() - FLine.size());
    // FCodes is still the number of the piece's first code here; it must grow only after the words
    // are noted.
    NoteWords(piece, FRestPosition, FCodes);
    codes.assign(FPiece.begin(), FPiece.end());
    FCodes += codes.size();
    FRestPosition += Utf16Length(piece);
    FRest.remove_prefix(piece.size());
    if (FLine.empty()) {
      FInLine = false;
      if (!FRest.empty()) {  // the line feed
        FRest.remove_prefix(1);
        ++FRestPosition;
      }
    }
    FMadeUpTo = FRestPosition;
  }
  return true;
}

// A word's codes end where those of the text up to its end do.
void TReading::NoteWords(std::string_view piece, int position, std::size_t first) {
  std::vector<TWord> words;
  std::size_t codesBefore = 0;
  std::size_t i = 0;
  while (i < piece.size()) {
    const std::size_t start = i;
    while (i < piece.size() && IsBlank(piece[i])) ++i;
    position += static_cast<int>(i - start);
    if (i == piece.size()) break;
    const std::size_t wordStart = i;
    while (i < piece.size() && !IsBlank(piece[i])) ++i;
    const int length = Utf16Length(piece.substr(wordStart, i - wordStart));
    words.push_back({first + codesBefore, {position, position + length}});
    position += length;
    tellora::CodeString upTo;
    FWordTranslator.Translate(piece.substr(0, i), upTo, tellora::TextEncoding::Utf8);
    // The count for a longer prefix may neither go back nor pass the piece's end: with 3 codes
    // before and 9 in the piece, 2 becomes 3 and 11 becomes 9.
    codesBefore = std::clamp(upTo.Size(), codesBefore, FPiece.Size());
  }
  std::lock_guard lock(FLock);
  FNoted = first + FPiece.Size();
  for (const TWord& word : words) {
    // A word that gave no codes of its own is passed over.
    if (!FWords.empty() && FWords.back().firstCode == word.firstCode) FWords.pop_back();
    FWords.push_back(word);
  }
}

std::optional<TTextSpan> TReading::WordOf(std::size_t code) const {
  std::lock_guard lock(FLock);
  // With words starting at codes 0, 4 and 9, code 6 finds the 9, and the word before it, at 4, is
  // the answer.
  const auto after = std::upper_bound(
      FWords.begin(), FWords.end(), code,
      [](std::size_t wanted, const TWord& word) { return wanted < word.firstCode; });
  // A last word without codes starts at FNoted, and the second test keeps it from being named.
  if (after == FWords.begin() || code >= FNoted) return std::nullopt;
  return std::prev(after)->span;
}

void TReading::Forget(std::size_t code) {
  std::lock_guard lock(FLock);
  while (FWords.size() >= 2 && FWords[1].firstCode <= code) FWords.pop_front();
}

THeardCodes::THeardCodes(double rateHz) : FRateHz(rateHz) {
  FStart = std::chrono::steady_clock::now();
  // The mark at frame 0 keeps the list from being empty, which Now relies on for front().
  FMarks.push_back({0, 0});
}

void THeardCodes::Started() {
  std::lock_guard lock(FLock);
  FStart = std::chrono::steady_clock::now();
}

void THeardCodes::Passed(std::uint64_t frames, std::size_t codesDone) {
  std::lock_guard lock(FLock);
  FMarks.push_back({frames, codesDone});
}

// The code being heard is the one after those complete at the last mark before the frame heard.
std::size_t THeardCodes::Now() {
  std::lock_guard lock(FLock);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
  // A negative time must not reach the unsigned conversion, hence the max. At 10000 Hz and 1.023 s
  // about 10000 frames are heard: of marks at 0, 8000 and 12000 frames the first is dropped, and
  // the codes done at 8000 are returned.
  const auto heard =
      static_cast<std::uint64_t>(std::max(0.0, seconds - kDeviceLagSeconds) * FRateHz);
  while (FMarks.size() >= 2 && FMarks[1].frames <= heard) FMarks.pop_front();
  return FMarks.front().codesDone;
}

std::unique_ptr<tellora::Rendering> Watched(std::unique_ptr<tellora::Rendering> rendering,
                                            std::shared_ptr<THeardCodes> heard,
                                            std::shared_ptr<const void> keep) {
  return std::make_unique<TWatchedRendering>(std::move(rendering), std::move(heard),
                                             std::move(keep));
}

std::unique_ptr<tellora::Rendering> ReadAloud(std::shared_ptr<const tellora::Voice> voice,
                                              std::shared_ptr<TReading> reading,
                                              std::shared_ptr<THeardCodes> heard) {
  // The lambda holds a share of reading for as long as it lives. voice is still used here, so it
  // is moved only in the next statement.
  auto pieces = tellora::RenderPieces(
      *voice, [reading](std::vector<tellora::Code>& codes) { return reading->Next(codes); });
  return Watched(std::move(pieces), std::move(heard), std::move(voice));
}
