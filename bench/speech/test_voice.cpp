// Writes 64 test samples (170 ms each, the mean length of the chip's allophones) into a folder.
#include <cstdio>
#include <filesystem>

#include "wav_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tellora-test-voice FOLDER\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  tellora::testing::WriteVoice(argv[1], {22050, 1, 16}, 3749);
  return 0;
}
