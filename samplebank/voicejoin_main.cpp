// tellora-voicejoin FOLDER OUT.wav [ALLOPHONE...]: joins the samples of the allophones, given
// as names (HH1), decimal codes or hex codes (0x1B), end to end into one WAV file, the way the
// program plays them. Without allophones on the command line it reads them from standard input,
// so the output of `tellora hex` can be piped in. A measuring aid for the voice.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "speech/wav_file.h"
#include "tellora/allophones.hpp"

using namespace tellora;

namespace {

int CodeOf(const std::string& token) {
  if (const auto code = tellora::AllophoneByName(token)) return *code;
  size_t used = 0;
  int code = -1;
  try {
    code = std::stoi(token, &used, 0);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != token.size() || code < 0 || code >= tellora::kAllophoneCount)
    throw EWavError("\"" + token + "\" is no allophone");
  return code;
}

std::vector<std::string> Tokens(std::istream& in) {
  std::vector<std::string> tokens;
  std::string word;
  while (in >> word) {
    while (!word.empty() && word.back() == ',') word.pop_back();
    if (!word.empty()) tokens.push_back(word);
  }
  return tokens;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tellora-voicejoin FOLDER OUT.wav [ALLOPHONE...]\n");
    return 2;
  }
  try {
    std::vector<std::string> tokens(argv + 3, argv + argc);
    if (tokens.empty()) tokens = Tokens(std::cin);
    TWavData joined;
    for (const std::string& token : tokens) {
      const TWavData sample =
          ReadWav(std::string(argv[1]) + "/" + tellora::Allophone(CodeOf(token)).name + ".wav");
      if (joined.sampleRateHz != 0 &&
          (sample.sampleRateHz != joined.sampleRateHz || sample.channels != joined.channels))
        throw EWavError("the samples differ in their sample rate or channels");
      joined.sampleRateHz = sample.sampleRateHz;
      joined.channels = sample.channels;
      joined.samples.insert(joined.samples.end(), sample.samples.begin(), sample.samples.end());
    }
    if (joined.sampleRateHz == 0) throw EWavError("no allophones given");
    WriteWav(argv[2], joined);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tellora-voicejoin: %s\n", e.what());
    return 1;
  }
  return 0;
}
