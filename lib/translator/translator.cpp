// The public face of the translator: each call binds the caller's code string for its duration.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "translator/text_encoding.h"
#include "translator/translator_impl.h"

namespace tellora {

Translator::Translator(DiagnosticSink* sink) : FImpl(std::make_unique<Impl>(sink)) {}
// Defaulted here, where Impl is a complete type that can be deleted. A translator that has been
// moved from holds no Impl, so it may only be destroyed or assigned to.
Translator::~Translator() = default;
Translator::Translator(Translator&&) noexcept = default;
Translator& Translator::operator=(Translator&&) noexcept = default;

void Translator::SetDiagnosticSink(DiagnosticSink* sink) { FImpl->SetSink(sink); }
void Translator::SetRuleTrace(bool on) { FImpl->SetRuleTrace(on); }

void Translator::SetPronunciation(Pronunciation how,
                                  std::shared_ptr<const PronouncingDictionary> dictionary) {
  if (how == Pronunciation::Dictionary && !dictionary)
    dictionary = PronouncingDictionary::Installed();
  // A dictionary passed along with Pronunciation::Rules is dropped.
  FImpl->SetDictionary(how == Pronunciation::Dictionary ? std::move(dictionary) : nullptr);
}

// Answers from the dictionary actually held, so it says Rules if Dictionary was asked for but none
// could be had.
Pronunciation Translator::GetPronunciation() const {
  return FImpl->SharedDictionary() ? Pronunciation::Dictionary : Pronunciation::Rules;
}

void Translator::SetUserWords(std::shared_ptr<const UserWords> words) {
  FImpl->SetUserWords(std::move(words));
}

void Translator::Translate(std::string_view text, CodeString& codes, TextEncoding encoding) {
  FImpl->Translate(text, codes, encoding);
}

void Translator::Spell(std::string_view text, CodeString& codes, TextEncoding encoding) {
  FImpl->Spell(text, codes, encoding);
}

// Binds codes for one call of a working part, and lets go of it however the call ends.
template <typename Call>
static auto With(CodeString*& bound, CodeString& codes, Call call) {
  bound = &codes;
  // The destructor runs after call() has produced its result, and also when it throws. It resets
  // the pointer to null, not to an earlier binding, so calls of With on the same pointer must not
  // be nested.
  struct TRelease {
    CodeString*& bound;
    ~TRelease() { bound = nullptr; }
  } release{bound};
  return call();
}

// This overload and the two after it bind FCodes and then run the private overload of the same
// name, which has no CodeString parameter and writes through FCodes.
void Translator::Impl::AddNotation(const char* notation, CodeString& codes) {
  With(FCodes, codes, [&] { AddNotation(notation); });
}

void Translator::Impl::WordToNotation(const char* word, CodeString& codes) {
  With(FCodes, codes, [&] { WordToNotation(word); });
}

int Translator::Impl::MatchRuleList(const char* text, int pos, const TRule* list,
                                    CodeString& codes) {
  return With(FCodes, codes, [&] { return MatchRuleList(text, pos, list); });
}

namespace {

// Diagnostics kept until it is known whether the translation that made them stands.
class THeldDiagnostics final : public DiagnosticSink {
 public:
  void Report(DiagnosticKind kind, std::string_view line) override {
    // Stores a copy of the text, as the view need not outlive the call.
    FLines.emplace_back(kind, line);
  }
  void HandOn(DiagnosticSink& sink) const {
    for (const auto& [kind, line] : FLines) sink.Report(kind, line);
  }

 private:
  std::vector<std::pair<DiagnosticKind, std::string>> FLines;
};

// Puts the translator's sink back however the translation ends.
class TSinkSwap {
 public:
  // FSaved is taken before the body replaces the sink. Both sinks are held by reference and must
  // outlive the swap.
  TSinkSwap(Translator::Impl& impl, DiagnosticSink& sink) : FImpl(impl), FSaved(impl.Sink()) {
    impl.SetSink(&sink);
  }
  ~TSinkSwap() { FImpl.SetSink(&FSaved); }
  TSinkSwap(const TSinkSwap&) = delete;
  TSinkSwap& operator=(const TSinkSwap&) = delete;

 private:
  Translator::Impl& FImpl;
  DiagnosticSink& FSaved;
};

}  // namespace

// Translates the first piece of text and, while the codes come out truncated, tries again with
// about half of it. The caller's text moves forward only once an attempt stands, and only that
// attempt's diagnostics are passed on.
void Translator::TranslatePiece(std::string_view& text, CodeString& codes, TextEncoding encoding) {
  // Settled once on the whole text, so that a shorter piece is not judged differently by itself.
  if (encoding == TextEncoding::Detect) encoding = DetectEncoding(text);
  std::string_view rest = text;
  std::string_view piece = NextPiece(rest, encoding);
  for (;;) {
    THeldDiagnostics held;
    {
      // The inner block ends the swap before HandOn runs; otherwise Sink() would still be held,
      // and it would report its lines to itself.
      const TSinkSwap swap(*FImpl, held);
      FImpl->Translate(piece, codes, encoding);
    }
    const std::size_t characters = CharacterCount(piece, encoding);
    // A single character cannot be halved, so its codes are accepted even if truncated, which ends
    // the loop.
    if (!codes.Truncated() || characters <= 1) {
      held.HandOn(FImpl->Sink());
      text = rest;
      return;
    }
    // A piece is a prefix of text; a shorter one is cut from text again.
    const std::size_t middle = BytesOfCharacters(piece, characters / 2, encoding);
    // For the piece "one two three" of 13 characters, middle is 6 and the last blank at or before
    // it is at 3, so the next try is "one" and "two three" opens the rest.
    const std::size_t blank = piece.rfind(' ', middle);
    const bool atBlank = blank != std::string_view::npos && blank != 0;
    const std::size_t end = atBlank ? blank : middle;
    piece = text.substr(0, end);
    rest = text.substr(atBlank ? end + 1 : end);
  }
}

// Appends to codes, keeping what is there. Each line has its encoding detected by itself, so a
// Latin-1 line does not change how its neighbours are read.
void TranslateText(Translator& translator, std::string_view text, std::vector<Code>& codes) {
  CodeString piece;
  for (;;) {
    const std::size_t lineEnd = text.find('\n');
    std::string_view line = text.substr(0, lineEnd);
    const TextEncoding encoding = DetectEncoding(line);
    // The body runs at least once, so an empty line is translated too, including the one after a
    // final newline.
    do {
      translator.TranslatePiece(line, piece, encoding);
      codes.insert(codes.end(), piece.begin(), piece.end());
    } while (!line.empty());
    if (lineEnd == std::string_view::npos) return;
    text.remove_prefix(lineEnd + 1);
  }
}

namespace {

class TStandardErrorSink final : public DiagnosticSink {
 public:
  void Report(DiagnosticKind, std::string_view line) override {
    // The view need not end in a null character, so its length is given as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
};

}  // namespace

DiagnosticSink& StandardErrorSink() {
  // Built on first use and kept until the program ends, so translators can hold a plain pointer to
  // it.
  static TStandardErrorSink sink;
  return sink;
}

}  // namespace tellora
