// tellora send: the codes of a text over a serial line to speech hardware.
#include "commands.h"

namespace tellora::cli {

void AddSendCommand(CLI::App&) {}

}  // namespace tellora::cli
