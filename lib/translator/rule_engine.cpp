// The letter-to-sound rule engine: walks a framed word and applies the first fitting rule.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "translator/char_class.h"
#include "translator/translator_impl.h"

namespace tellora {

bool IsVowelLetter(int ch) { return ch == 'A' || ch == 'E' || ch == 'I' || ch == 'O' || ch == 'U'; }

bool IsConsonantLetter(int ch) { return IsUpperCase(ch) && !IsVowelLetter(ch); }

static bool IsVoicedConsonant(int ch) {
  return ch != 0 && std::strchr("BDGJLMNRVWZ", ch) != nullptr;
}

static bool IsFrontVowel(int ch) { return ch == 'E' || ch == 'I' || ch == 'Y'; }

static bool IsLiteral(char symbol) {
  return IsUpperCase(symbol) || symbol == '\'' || symbol == ' ';
}

// The cursor walks left from place; it may fall off the start, after which nothing more matches.
bool LeftContextMatches(const char* context, const char* text, int place, DiagnosticSink& sink) {
  int cursor = place;
  auto at = [&](int i) -> int { return i >= 0 ? static_cast<unsigned char>(text[i]) : -1; };
  for (int s = static_cast<int>(std::strlen(context)) - 1; s >= 0; --s) {
    const char symbol = context[s];
    if (cursor < 0) return false;  // nothing before the text is read
    if (IsLiteral(symbol)) {
      if (at(cursor) != symbol) return false;
      --cursor;
      continue;
    }
    switch (symbol) {
      case '#':
        if (!IsVowelLetter(at(cursor))) return false;
        while (IsVowelLetter(at(cursor))) --cursor;
        break;
      case ':':
        while (IsConsonantLetter(at(cursor))) --cursor;
        break;
      case '^':
        if (!IsConsonantLetter(at(cursor))) return false;
        --cursor;
        break;
      case '.':
        if (!IsVoicedConsonant(at(cursor))) return false;
        --cursor;
        break;
      case '+':
        if (!IsFrontVowel(at(cursor))) return false;
        --cursor;
        break;
      default:
        Report(sink, DiagnosticKind::BadLeftContext, "Bad char in left rule: '%c'", symbol);
        return false;
    }
  }
  return true;
}

// The suffixes E, ER, ES, ED, ELY and ING; returns their length at text, or 0.
static int SuffixLength(const char* text) {
  if (text[0] == 'E') {
    if (text[1] == 'L') return text[2] == 'Y' ? 3 : 1;
    if (text[1] == 'R' || text[1] == 'S' || text[1] == 'D') return 2;
    return 1;
  }
  if (text[0] == 'I' && text[1] == 'N' && text[2] == 'G') return 3;
  return 0;
}

// The cursor walks right from place; the NUL is in no class, so it never passes the end.
bool RightContextMatches(const char* context, const char* text, int place, DiagnosticSink& sink) {
  int cursor = place;
  auto at = [&](int i) -> int { return static_cast<unsigned char>(text[i]); };
  for (const char* s = context; *s != '\0'; ++s) {
    const char symbol = *s;
    if (IsLiteral(symbol)) {
      if (at(cursor) != symbol) return false;
      ++cursor;
      continue;
    }
    switch (symbol) {
      case '#':
        if (!IsVowelLetter(at(cursor))) return false;
        while (IsVowelLetter(at(cursor))) ++cursor;
        break;
      case ':':
        while (IsConsonantLetter(at(cursor))) ++cursor;
        break;
      case '^':
        if (!IsConsonantLetter(at(cursor))) return false;
        ++cursor;
        break;
      case '.':
        if (!IsVoicedConsonant(at(cursor))) return false;
        ++cursor;
        break;
      case '+':
        if (!IsFrontVowel(at(cursor))) return false;
        ++cursor;
        break;
      case '%': {
        const int length = SuffixLength(text + cursor);
        if (length == 0) return false;
        cursor += length;
        break;
      }
      default:
        Report(sink, DiagnosticKind::BadRightContext, "Bad char in right rule:'%c'", symbol);
        return false;
    }
  }
  return true;
}

// Like strncmp, but the text's NUL never equals a character of the match string.
static bool MatchStandsAt(const char* match, const char* text) {
  for (; *match != '\0'; ++match, ++text) {
    if (*text != *match) return false;
  }
  return true;
}

// One fired rule as left[match]right -> "output", its blanks shown as "␣" so that a word
// boundary in a context can be seen.
void Translator::Impl::TraceRule(const TRule& rule) {
  char line[kLongestDiagnosticLine + 1];
  std::size_t used = 0;
  const auto put = [&](const char* text) {
    for (; *text != '\0' && used + 4 < sizeof line; ++text) {
      if (*text == ' ') {
        std::memcpy(line + used, "\u2423", 3);
        used += 3;
      } else {
        line[used++] = *text;
      }
    }
  };
  put(rule.left);
  put("[");
  put(rule.match);
  put("]");
  put(rule.right);
  line[used] = '\0';
  Report(*FSink, DiagnosticKind::RuleFired, "%s -> \"%s\"", line, rule.output);
}

int Translator::Impl::MatchRuleList(const char* text, int pos, const TRule* list) {
  for (const TRule* rule = list; rule->match != nullptr; ++rule) {
    if (!MatchStandsAt(rule->match, text + pos)) continue;
    const int matchLength = static_cast<int>(std::strlen(rule->match));
    if (!LeftContextMatches(rule->left, text, pos - 1, *FSink)) continue;
    if (!RightContextMatches(rule->right, text, pos + matchLength, *FSink)) continue;
    if (FRuleTrace) TraceRule(*rule);
    AddNotation(rule->output);
    return pos + matchLength;
  }
  Report(*FSink, DiagnosticKind::NoRule, "Error: Can't find rule for: '%c' in \"%s\"", text[pos],
         text);
  return pos + 1;
}

namespace {

// Passes the reports on and counts them, for as long as it is the translator's sink.
class TCountingSink final : public DiagnosticSink {
 public:
  TCountingSink(DiagnosticSink*& sink) : FBound(sink), FSink(*sink) { FBound = this; }
  ~TCountingSink() override { FBound = &FSink; }
  TCountingSink(const TCountingSink&) = delete;
  TCountingSink& operator=(const TCountingSink&) = delete;

  void Report(DiagnosticKind kind, std::string_view line) override {
    ++FCount;
    FSink.Report(kind, line);
  }
  int Count() const { return FCount; }

 private:
  DiagnosticSink*& FBound;
  DiagnosticSink& FSink;
  int FCount = 0;
};

}  // namespace

void Translator::Impl::WordToNotation(const char* word) {
  const std::string_view framed(word);
  if (FWordCacheOn && !FRuleTrace) {
    if (const TRuleCodes* kept = FWordCache.Find(framed)) {
      for (std::size_t i = 0; i < kept->count; ++i) AppendCode(kept->codes[i]);
      return;
    }
  }
  const std::size_t first = FCodes->Size();
  int reports = 0;
  {
    const TCountingSink counting(FSink);
    ApplyLetterRules(word);
    reports = counting.Count();
  }
  // Only a word that the rules read without a word to say about it: what they report is not
  // kept, and a full code string may have dropped some of its codes.
  const std::size_t count = FCodes->Size() - first;
  if (!FWordCacheOn || FRuleTrace || reports > 0 || FCodes->Truncated() ||
      count > TRuleCodes::kMostCodes)
    return;
  TRuleCodes kept{static_cast<std::uint8_t>(count), {}};
  for (std::size_t i = 0; i < count; ++i) kept.codes[i] = (*FCodes)[first + i].allophone;
  FWordCache.Keep(framed, kept);
}

void Translator::Impl::ApplyLetterRules(const char* word) {
  int pos = 1;
  do {
    const char c = word[pos];
    const TRule* list = IsUpperCase(c) ? kLetterRules[c - 'A'] : kPunctuationRules;
    pos = MatchRuleList(word, pos, list);
  } while (word[pos] != '\0');
}

void Report(DiagnosticSink& sink, DiagnosticKind kind, const char* format, ...) {
  char line[kLongestDiagnosticLine + 1];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (length < 0) return;
  sink.Report(kind, std::string_view(line, std::min<std::size_t>(length, sizeof line - 1)));
}

}  // namespace tellora
