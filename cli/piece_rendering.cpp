/*
 * Produces speech samples on demand from a text held as shrinking views. Render draws from the
 * current piece's rendering, and once that is exhausted NextPiece translates the next stretch into
 * FCodes for the voice to start on. The code counts add the finished pieces to the current one.
 */
#include "piece_rendering.h"

namespace tellora::cli {

TPieceRendering::TPieceRendering(const Voice& voice, Translator& translator, std::string_view text)
    : FVoice(voice), FTranslator(translator), FText(text) {}

bool TPieceRendering::NextPiece() {
  if (FLine.empty()) {
    if (!FLineLeft) return false;
    const std::size_t lineEnd = FText.find('\n');
    FLine = FText.substr(0, lineEnd);
    // For "a\n" the flag stays true after "a", so an empty last line is still translated before
    // the text ends.
    FLineLeft = lineEnd != std::string_view::npos;
    FText.remove_prefix(FLineLeft ? lineEnd + 1 : FText.size());
    FEncoding = DetectEncoding(FLine);
  }
  FTranslator.Translate(tellora::NextPiece(FLine, FEncoding), FCodes, FEncoding);
  return true;
}

std::size_t TPieceRendering::Render(std::span<std::int16_t> out) {
  for (;;) {
    if (!FPiece) {
      if (!NextPiece()) return 0;
      FPiece = FVoice.Start(FCodes);
    }
    if (const std::size_t frames = FPiece->Render(out)) return frames;
    // Must precede the reset, or the finished piece's codes would drop out of both counts.
    FCodesBefore += FPiece->CodeCount();
    FPiece.reset();
  }
}

std::size_t TPieceRendering::CodesDone() const { return FCodesBefore + (FPiece ? FPiece->CodesDone() : 0); }

std::size_t TPieceRendering::CodeCount() const { return FCodesBefore + (FPiece ? FPiece->CodeCount() : 0); }

}  // namespace tellora::cli
