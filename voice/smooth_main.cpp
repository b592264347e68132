// tellora-smooth [--rate WPM] [--pitch HZ] -o OUT.wav TEXT: the smooth voice from the command
// line, for measuring it while it is being made.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "smooth_voice.h"
#include "sp0256emulator.h"
#include "wav_file.h"

using namespace tellora::voice;

namespace {

// Codes 0 to 4 are the pauses; 4 is the longest, PA5.
bool IsPause(int code) { return code <= 4; }

// The codes of a text, with word starts after every pause, and the text's punctuation marks in
// order on the pauses that hold PA5.
std::vector<TSmoothCode> CodesOf(const std::string& text) {
  tellora::TSP0256Emulator engine;
  std::vector<TSmoothCode> codes;
  std::string piece;
  auto translate = [&] {
    engine.Translate(piece.c_str());
    // The engine's codes end at a zero, so each is stored one higher than its allophone number;
    // taking 1 off gives the numbering that IsPause and the plan use.
    for (const unsigned char* p = engine.GetCodes(); *p != 0; ++p) codes.push_back({*p - 1, false, 0});
    piece.clear();
  };
  for (size_t start = 0; start < text.size();) {
    // The text is translated in pieces of at most 128 characters, cut at a blank where there is
    // one. With blanks at 120 and 131, the first piece is characters 0 to 119 and the next starts
    // at 121. Requiring blank > start keeps every piece non-empty, so the loop advances; a longer
    // unbroken run is cut at 128.
    size_t end = std::min(text.size(), start + 128);
    if (end < text.size()) {
      const size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    piece = text.substr(start, end - start);
    translate();
    start = end + (end < text.size() && text[end] == ' ' ? 1 : 0);
  }
  std::string marks;
  for (char c : text)
    if (std::strchr(",;:.?!", c) != nullptr) marks += c;
  // Marks are handed out in order, one to each run of pauses that holds PA5. A run without PA5
  // uses none up, and runs left over once the marks are spent keep pause 0.
  size_t mark = 0;
  for (size_t i = 0; i < codes.size();) {
    if (!IsPause(codes[i].allophone)) {
      codes[i].wordStart = i == 0 || IsPause(codes[i - 1].allophone);
      ++i;
      continue;
    }
    size_t end = i;
    bool longest = false;
    for (; end < codes.size() && IsPause(codes[end].allophone); ++end) longest = longest || codes[end].allophone == 4;
    if (longest && mark < marks.size()) {
      size_t first = i;
      while (codes[first].allophone != 4) ++first;
      // Shorter pauses ahead of the first PA5 keep 0: codes 2, 4, 4 before a question mark become
      // 0, ?, ?. The plan gives its full pause length only to codes that carry the mark.
      for (size_t k = first; k < end; ++k) codes[k].pause = marks[mark];
      ++mark;
    }
    i = end;
  }
  return codes;
}

}  // namespace

int main(int argc, char** argv) {
  TSmoothSettings settings;
  std::string output, text;
  bool showPlan = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rate" && i + 1 < argc)
      settings.rateWpm = std::stod(argv[++i]);
    else if (arg == "--pitch" && i + 1 < argc)
      settings.pitchHz = std::stod(argv[++i]);
    else if (arg == "--plan")
      showPlan = true;
    else if (arg == "-o" && i + 1 < argc)
      output = argv[++i];
    else
      text += (text.empty() ? "" : " ") + arg;
  }
  if (output.empty()) {
    std::fprintf(stderr, "usage: tellora-smooth [--rate WPM] [--pitch HZ] -o OUT.wav TEXT\n");
    return 2;
  }
  try {
    const TSmoothVoice voice;
    const std::vector<TSmoothCode> codes = CodesOf(text);
    TSmoothRendering rendering(voice, codes, settings);
    if (showPlan) {
      for (const TSegment& s : rendering.Plan().Segments())
        std::printf("%-4s %s%c %7.1f %6.1f  cl %5.1f b %5.1f a %5.1f w%d p%d %s\n", s.row->name.c_str(),
                    s.role == TSegmentRole::Nucleus ? "V" : s.role == TSegmentRole::Pause ? "." : "C",
                    s.stressed ? '*' : ' ', s.startMs, s.durationMs, s.closureMs, s.burstMs, s.aspirationMs,
                    s.word, s.phrase, s.voicebar ? "voicebar" : "");
      for (const TPhrase& p : rendering.Plan().Phrases())
        std::printf("phrase %.0f-%.0f %c\n", p.startMs, p.endMs, p.mark);
      // Pitch every 20 ms. Values before the first phrase repeat the pitch at its start, because
      // F0At clamps the time to the phrase.
      for (double t = 0; t < rendering.Plan().TotalMs(); t += 20) std::printf("%.0f:%.0f ", t, rendering.Plan().F0At(t));
      std::printf("\n");
    }
    TWavData wav{TSmoothVoice::kSampleRateHz, std::vector<std::int16_t>(rendering.SampleCount())};
    rendering.Render(wav.samples);
    // Written last, so a failure while planning or rendering leaves the output file untouched.
    WriteWav(output, wav);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tellora-smooth: %s\n", e.what());
    return 1;
  }
  return 0;
}
