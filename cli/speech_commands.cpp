// tellora say, wav and test-phonemes.
#include "commands.h"

namespace tellora::cli {

void AddSpeechCommands(CLI::App&) {}

}  // namespace tellora::cli
