// The public face of the translator: each call binds the caller's code string for its duration.
#include <cstdio>

#include "translator/text_encoding.h"
#include "translator/translator_impl.h"

namespace tellora {

// Forwards the public calls to the Impl that the translator owns. The Impl overloads without a
// code string work on FCodes, so With points it at the caller's string for one call and clears it
// afterwards. TranslateText sits on top: it cuts a text of any length into lines and pieces,
// translates each into one reused CodeString and gathers the codes in a vector.
Translator::Translator(DiagnosticSink* sink) : FImpl(std::make_unique<Impl>(sink)) {}
Translator::~Translator() = default;
Translator::Translator(Translator&&) noexcept = default;
Translator& Translator::operator=(Translator&&) noexcept = default;

void Translator::SetDiagnosticSink(DiagnosticSink* sink) { FImpl->SetSink(sink); }
void Translator::SetRuleTrace(bool on) { FImpl->SetRuleTrace(on); }

void Translator::Translate(std::string_view text, CodeString& codes, TextEncoding encoding) {
  FImpl->Translate(text, codes, encoding);
}

void Translator::Spell(std::string_view text, CodeString& codes, TextEncoding encoding) {
  FImpl->Spell(text, codes, encoding);
}

void Translator::AddNotation(const char* notation, CodeString& codes) {
  FImpl->AddNotation(notation, codes);
}

void Translator::WordToNotation(const char* framedWord, CodeString& codes) {
  FImpl->WordToNotation(framedWord, codes);
}

int Translator::MatchRuleList(const char* text, int pos, const Rule* list, CodeString& codes) {
  return FImpl->MatchRuleList(text, pos, list, codes);
}

// Binds codes for one call of a working part, and lets go of it however the call ends.
template <typename Call>
static auto With(CodeString*& bound, CodeString& codes, Call call) {
  bound = &codes;
  struct TRelease {
    CodeString*& bound;
    // Runs after call has made its result, and also when call throws, so FCodes keeps no pointer
    // to a string that may be gone. It sets null, not the former value: a With inside another
    // would unbind the outer one.
    ~TRelease() { bound = nullptr; }
  } release{bound};
  return call();
}

void Translator::Impl::AddNotation(const char* notation, CodeString& codes) {
  With(FCodes, codes, [&] { AddNotation(notation); });
}

void Translator::Impl::WordToNotation(const char* word, CodeString& codes) {
  With(FCodes, codes, [&] { WordToNotation(word); });
}

int Translator::Impl::MatchRuleList(const char* text, int pos, const TRule* list, CodeString& codes) {
  return With(FCodes, codes, [&] { return MatchRuleList(text, pos, list); });
}

void TranslateText(Translator& translator, std::string_view text, std::vector<Code>& codes) {
  CodeString piece;
  for (;;) {
    const std::size_t lineEnd = text.find('\n');
    std::string_view line = text.substr(0, lineEnd);
    // Decided on the whole line, so that all its pieces are read in the same encoding.
    const TextEncoding encoding = DetectEncoding(line);
    // The body runs at least once, so an empty line is translated too. NextPiece must shorten
    // line, or the loop would not end.
    do {
      translator.Translate(NextPiece(line, encoding), piece, encoding);
      codes.insert(codes.end(), piece.begin(), piece.end());
    } while (!line.empty());
    // Tested after the line is translated: "a\n" gives the line "a" and then an empty one.
    if (lineEnd == std::string_view::npos) return;
    text.remove_prefix(lineEnd + 1);
  }
}

namespace {

class TStandardErrorSink final : public DiagnosticSink {
 public:
  void Report(DiagnosticKind, std::string_view line) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
};

}  // namespace

DiagnosticSink& StandardErrorSink() {
  static TStandardErrorSink sink;
  return sink;
}

}  // namespace tellora
