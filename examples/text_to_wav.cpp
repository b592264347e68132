// text_to_wav VOICE_FOLDER OUT.wav TEXT...: says TEXT in a Tellora voice into a WAV file.
// Build it against the installed library:
//   c++ -std=c++20 text_to_wav.cpp $(pkg-config --cflags --libs tellora) -o text_to_wav
#include <tellora/tellora.hpp>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: text_to_wav VOICE_FOLDER OUT.wav TEXT...\n");
    return 2;
  }
  std::string text = argv[3];
  for (int i = 4; i < argc; ++i) text += std::string(" ") + argv[i];

  const tellora::SampleVoice voice = tellora::SampleVoice::Load(argv[1]);
  for (const tellora::SampleFailure& failure : voice.Failures())
    std::fprintf(stderr, "silent: %s: %s\n", failure.path.c_str(), failure.reason.c_str());
  tellora::Translator translator;
  std::vector<tellora::Code> codes;
  tellora::TranslateText(translator, text, codes);
  if (const std::error_code error = tellora::WriteWavFile(argv[2], voice, codes)) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[2], error.message().c_str());
    return 1;
  }
  return 0;
}
