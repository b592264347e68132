#include <cstdio>

#include "commands.h"

int main(int argc, char** argv) {
  CLI::App app{"tellora: English text to SP0256-AL2 allophones, speech and WAV files", "tellora"};
  app.set_version_flag("--version", "tellora " TELLORA_VERSION);
  app.require_subcommand(1);
  tellora::cli::AddHexCommand(app);
  tellora::cli::AddSpeechCommands(app);
  tellora::cli::AddSendCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    std::fprintf(stderr, "tellora: %s (see tellora --help)\n", e.what());
    return 2;
  }
  return tellora::cli::gExitStatus;
}
