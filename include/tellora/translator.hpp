#pragma once
#if __cplusplus < 202002L
#error \
    "The C++ headers of libtellora need C++20: compile with -std=c++20 (C and older C++ can use the C API of <tellora/tellora.h>)"
#endif
// English text to SP0256-AL2 allophone codes. Translation allocates nothing.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "tellora/codes.hpp"
#include "tellora/diagnostics.hpp"
#include "tellora/export.h"
#include "tellora/pronunciation.hpp"

namespace tellora {

// How the bytes of a text stand for characters. The translator reads 8-bit characters (Latin-1);
// UTF-8 is read character by character, and a character beyond Latin-1 reads as the byte 0xBF,
// which is named like "?".
enum class TextEncoding {
  Detect,  // UTF-8 when the whole text is valid UTF-8, else Latin-1
  Utf8,
  Latin1,  // every byte as it stands
};

TELLORA_API TextEncoding DetectEncoding(std::string_view text);

// The translator reads a line as the chip's does: at most 128 characters at a time gives at most
// the 254 codes a CodeString holds. NextPiece cuts a longer line into such pieces.
inline constexpr std::size_t kPieceCharacters = 128;

// Takes the next piece off the front of text: at most kPieceCharacters characters, cut at the
// last blank that allows it (the blank is dropped), or where it must when there is none.
// Characters are counted in the given encoding. Gives an empty piece once text is empty.
TELLORA_API std::string_view NextPiece(std::string_view& text, TextEncoding encoding);

class TELLORA_API Translator {
 public:
  // sink receives the diagnostics; null sends them to standard error.
  explicit Translator(DiagnosticSink* sink = nullptr);
  ~Translator();
  Translator(Translator&&) noexcept;
  Translator& operator=(Translator&&) noexcept;

  void SetDiagnosticSink(DiagnosticSink* sink);
  // While on, where each word's pronunciation comes from (DiagnosticKind::WordSource: a user's
  // word, the dictionary or the letter rules) and every rule that fires (RuleFired) are
  // reported.
  void SetRuleTrace(bool on);

  // How words are pronounced; Pronunciation::Rules until it is set. Dictionary takes the given
  // dictionary, or when there is none PronouncingDictionary::Installed(), which throws
  // PronunciationError when it cannot be loaded.
  void SetPronunciation(Pronunciation how,
                        std::shared_ptr<const PronouncingDictionary> dictionary = nullptr);
  Pronunciation GetPronunciation() const;
  // The user's words, said as they give them in either way of pronouncing; null for none.
  void SetUserWords(std::shared_ptr<const UserWords> words);

  // Replaces codes with the translation of text. Reading stops at the end of text or at a NUL.
  // Codes beyond the capacity of a CodeString are dropped (DiagnosticKind::CodeStringFull).
  void Translate(std::string_view text, CodeString& codes,
                 TextEncoding encoding = TextEncoding::Detect);

  // Takes the next piece off the front of text and replaces codes with its translation, dropping
  // no code: the piece is cut as NextPiece cuts it, and cut again (at the last blank before its
  // middle, else at its middle) until all its codes fit. The diagnostics of a try that did not
  // fit are held back. Unlike Translate, it may allocate.
  void TranslatePiece(std::string_view& text, CodeString& codes,
                      TextEncoding encoding = TextEncoding::Detect);
  // Replaces codes with the spoken names of the characters of text, one word each, as the
  // translator names a character it has no other reading for: 'b' as "bee", ',' as "comma",
  // '5' as "five", ' ' as "space". Reading stops at the end of text or at a NUL.
  void Spell(std::string_view text, CodeString& codes,
             TextEncoding encoding = TextEncoding::Detect);

  class Impl;

 private:
  std::unique_ptr<Impl> FImpl;
};

// Translates a text of any length, line by line (the encoding detected for each line) and piece
// by piece (TranslatePiece), appending every code. Unlike Translate, it allocates.
TELLORA_API void TranslateText(Translator& translator, std::string_view text,
                               std::vector<Code>& codes);

}  // namespace tellora
