// A message of the module for speech-dispatcher read as it is spoken, a stretch at a time, on
// arbitrary bytes: the first byte chooses the kind (text, character, key, sound icon), the
// punctuation and spelling; the rest is the message. Every code is an allophone, no stretch is
// large, the marks come in the order of their codes with the names the SSML gives them, a second
// reading gives the same, and the SSML read in stretches of any length is the SSML read whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "message.h"
#include "tellora/ssml.hpp"

using tellora::fuzz::Fail;
using namespace tellora::speechd;

namespace {

// A stretch is read from at most 256 bytes of the message, each character of which may be
// spelled: its name is a few dozen codes at most.
constexpr std::size_t kLargestStretch = 256 * 64;

struct TReading {
  std::vector<tellora::Code> codes;
  std::vector<std::pair<std::size_t, std::string>> marks;
};

TReading ReadWhole(const std::shared_ptr<tellora::Translator>& translator, TMessageKind kind,
                   std::string_view body, const TSpeechSettings& settings) {
  TMessage message(translator, kind, TMessageBytes(body), settings);
  TReading reading;
  std::vector<tellora::Code> stretch;
  std::vector<TMarkRun> runs;
  while (message.Next(stretch, runs)) {
    if (stretch.empty()) Fail("a stretch of no codes before the end", body);
    if (stretch.size() > kLargestStretch) Fail("a stretch too large", body);
    reading.codes.insert(reading.codes.end(), stretch.begin(), stretch.end());
  }
  if (message.Next(stretch, runs)) Fail("more after the end", body);
  std::size_t last = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const TMarkRun& run = runs[i];
    if (run.code > reading.codes.size() || run.from >= run.to || run.to > body.size())
      Fail("a run of marks out of place", body);
    if (i > 0 && run.code <= last) Fail("runs of marks out of order or not joined", body);
    last = run.code;
    message.ForEachMark(
        run, [&](const std::string& name) { reading.marks.emplace_back(run.code, name); });
  }
  for (const tellora::Code& code : reading.codes) {
    if (code.allophone >= 64) Fail("a code out of range", body);
  }
  return reading;
}

// The SSML read a few bytes at a time.
tellora::MarkedText ReadInStretches(std::string_view ssml, std::size_t limit) {
  tellora::SsmlReader reader(ssml);
  tellora::MarkedText read;
  for (tellora::SsmlReader::Part part;
       (part = reader.Read(read.text, limit)) != tellora::SsmlReader::Part::End;) {
    if (part == tellora::SsmlReader::Part::Mark)
      read.marks.push_back({read.text.size(), reader.MarkName()});
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = static_cast<TMessageKind>(data[0] & 3);
  TSpeechSettings settings;
  settings.punctuation = static_cast<TPunctuation>((data[0] >> 2) & 3);
  settings.spelling = (data[0] & 0x10) != 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);

  static const auto translator = std::make_shared<tellora::Translator>();
  tellora::fuzz::TStderrCapture diagnostics;
  const TReading first = ReadWhole(translator, kind, body, settings);
  const TReading second = ReadWhole(translator, kind, body, settings);
  tellora::fuzz::CheckDiagnostics(diagnostics.Release());
  if (first.codes != second.codes || first.marks != second.marks)
    Fail("a second reading differs", body);

  const tellora::MarkedText whole = tellora::ReadSsml(body);
  if (kind == TMessageKind::Text) {
    if (first.marks.size() != whole.marks.size()) Fail("marks lost or added", body);
    for (std::size_t i = 0; i < whole.marks.size(); ++i) {
      if (first.marks[i].second != whole.marks[i].name) Fail("a mark under another name", body);
    }
  } else if (!first.marks.empty()) {
    Fail("marks in a message that is no text", body);
  }
  const tellora::MarkedText stretched = ReadInStretches(body, 1 + (data[0] >> 5));
  if (stretched.text != whole.text) Fail("SSML read in stretches reads other text", body);
  if (stretched.marks.size() != whole.marks.size()) Fail("SSML read in stretches: marks", body);
  for (std::size_t i = 0; i < whole.marks.size(); ++i) {
    if (stretched.marks[i].offset != whole.marks[i].offset ||
        stretched.marks[i].name != whole.marks[i].name)
      Fail("SSML read in stretches: a mark elsewhere", body);
  }
  return 0;
}
