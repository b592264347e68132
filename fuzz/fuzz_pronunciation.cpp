// The pronouncing dictionary and the user's words from arbitrary bytes: the input's first line is
// a text, the rest is taken both as a dictionary file and as a words file. Either may be refused
// or have lines skipped, but the text must translate to valid codes, and every word the
// dictionary finds must be the word asked for.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "tellora/pronunciation.hpp"
#include "tellora/translator.hpp"

namespace {

class TIgnoringSink final : public tellora::DiagnosticSink {
 public:
  void Report(tellora::DiagnosticKind, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = input.find('\n');
  const std::string_view text = input.substr(0, lineEnd);
  const std::string_view file =
      lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

  TIgnoringSink sink;
  tellora::Translator translator(&sink);
  translator.SetRuleTrace(true);
  std::vector<tellora::UserWordsProblem> problems;
  auto words = std::make_shared<tellora::UserWords>(tellora::UserWords::Parse(file, "f", problems));
  for (const tellora::UserWordsProblem& problem : problems)
    if (problem.line < 1) tellora::fuzz::Fail("a problem without its line", file);
  translator.SetUserWords(words);
  try {
    auto dictionary = std::make_shared<const tellora::PronouncingDictionary>(std::string(file));
    translator.SetPronunciation(tellora::Pronunciation::Dictionary, dictionary);
    // Every line's word is found again.
    for (std::size_t at = file.find('\n'); at != std::string_view::npos;
         at = file.find('\n', at + 1)) {
      const std::string_view line = file.substr(at + 1, file.find('\n', at + 1) - at - 1);
      if (line.empty() || line[0] == '#') continue;
      if (!dictionary->Find(line.substr(0, line.find(' '))))
        tellora::fuzz::Fail("a word of the dictionary not found", line);
    }
  } catch (const tellora::PronunciationError&) {
  }
  tellora::CodeString codes;
  translator.Translate(text, codes);
  for (const tellora::Code& code : codes)
    if (code.allophone >= 64) tellora::fuzz::Fail("code out of range", text);
  return 0;
}
