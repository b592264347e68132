#pragma once
// A text of any length spoken piece by piece: each piece of at most 128 characters (line by
// line, as TranslateText cuts them) is translated when the one before it has been rendered, so
// the sound starts after the first piece and the memory for the speech does not grow with the
// text.

#include <memory>
#include <string_view>

#include "tellora/codes.hpp"
#include "tellora/translator.hpp"
#include "tellora/voice.hpp"

namespace tellora::cli {

class TPieceRendering final : public Rendering {
 public:
  // voice, translator and the text must outlive the rendering.
  TPieceRendering(const Voice& voice, Translator& translator, std::string_view text);

  PcmFormat Format() const override { return FVoice.Format(); }
  std::size_t Render(std::span<std::int16_t> out) override;
  // Counted over the pieces translated so far.
  std::size_t CodesDone() const override;
  std::size_t CodeCount() const override;

 private:
  const Voice& FVoice;
  Translator& FTranslator;
  std::string_view FText;  // the lines after the current one
  std::string_view FLine;  // what is left of the current line
  TextEncoding FEncoding = TextEncoding::Detect;
  bool FLineLeft = true;               // a line is still to be translated, even an empty one
  CodeString FCodes;                   // the piece being rendered
  std::unique_ptr<Rendering> FPiece;   // its rendering; null between pieces
  std::size_t FCodesBefore = 0;        // the codes of the pieces already rendered

  // Translates the next piece; false at the end of the text.
  bool NextPiece();
};

}  // namespace tellora::cli
