// The sample bank: one sample per allophone, loaded once, played end to end.
#include "audio_library.h"
#include "sp0256emulator.h"
#include "speech/allophones.h"
#include "speech/sample_files.h"

namespace tellora {

TSP0256Emulator::TSP0256Emulator(TAudioLibrary* audio, std::string phonemeFolder)
    : FAudio(audio), FPhonemeFolder(std::move(phonemeFolder)) {
  FCodes[0] = 0;
  if (FAudio == nullptr || !FAudio->Init(kOutputRateHz)) return;
  const auto paths = SampleFilePaths(FPhonemeFolder);
  for (int code = 0; code < kAllophoneCount; ++code) {
    FSamples[code] = FAudio->SampleLoad(paths[code].c_str());
  }
}

TSP0256Emulator::~TSP0256Emulator() {
  if (FAudio != nullptr) FAudio->Free();
}

// All samples are queued at once so that each follows the last without a gap; only then does the
// call wait, asleep, for the last one to end.
void TSP0256Emulator::Speak(const unsigned char* codes) {
  std::uint32_t lastChannel = 0;
  for (const unsigned char* p = codes; *p != 0; ++p) {
    if (*p > kAllophoneCount) continue;
    const std::uint32_t sample = FSamples[*p - 1];
    if (sample == 0) continue;
    if (const std::uint32_t channel = FAudio->SamplePlay(sample); channel != 0) {
      lastChannel = channel;
    }
  }
  if (lastChannel != 0) FAudio->WaitEnd(lastChannel);
}

void TSP0256Emulator::TestPhonemes() {
  unsigned char allCodes[kAllophoneCount + 1] = {};
  for (int code = 0; code < kAllophoneCount; ++code) {
    allCodes[code] = static_cast<unsigned char>(code + 1);
  }
  Speak(allCodes);
}

}  // namespace tellora
