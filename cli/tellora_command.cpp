#include <CLI/CLI.hpp>

#include <ostream>

#include "commands.h"
#include "tellora/version.h"

namespace tellora::cli {

void TCommandRun::Fail(const std::string& message) {
  io.err << "tellora: " << message << '\n';
  status = 1;
}

void TCommandRun::UsageError(const std::string& message) {
  io.err << "tellora: " << message << '\n';
  status = 2;
}

std::optional<std::vector<Code>> ReadCodeList(const std::string& text, TCommandRun& run) {
  try {
    return ParseCodeList(text);
  } catch (const CodeListError& error) {
    run.UsageError(error.what());
    return std::nullopt;
  }
}

int RunTellora(int argc, const char* const* argv, TCommandIo& io) {
  CLI::App app{"tellora: English text to SP0256-AL2 allophones, speech and WAV files", "tellora"};
  app.set_version_flag("--version", "tellora " TELLORA_VERSION_STRING);
  app.require_subcommand(1);
  TCommandRun run{io};
  AddHexCommand(app, run);
  AddSpeechCommands(app, run);
  AddSendCommand(app, run);
  AddBoardCommand(app, run);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e, io.out, io.err);  // --help, --version
    io.err << "tellora: " << e.what() << " (see tellora --help)\n";
    return 2;
  }
  return run.status;
}

}  // namespace tellora::cli
