#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "commands.h"
#include "tellora/version.h"

namespace tellora::cli {

namespace {

bool ReadsStandardInput(const std::vector<std::string>& words) {
  return words.empty() || (words.size() == 1 && words[0] == "-");
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

}  // namespace

void TCommandRun::Fail(const std::string& message) {
  io.err << "tellora: " << message << '\n';
  status = 1;
}

void TCommandRun::UsageError(const std::string& message) {
  io.err << "tellora: " << message << '\n';
  status = 2;
}

bool TCommandRun::OutputWritten() {
  if (io.out.good()) return true;
  if (status == 0)
    Fail(std::string("cannot write to standard output: ") + std::strerror(errno ? errno : EIO));
  return false;
}

TTextInput TCommandRun::Text(const std::vector<std::string>& words) {
  if (!ReadsStandardInput(words)) return TTextInput(Joined(words));
  if (io.inputIsTerminal)
    io.err << "tellora: reading the text from the terminal, a line at a time; Ctrl-D ends it\n";
  return TTextInput(io.in, io.err);
}

std::uint64_t TCommandRun::TextBytes(const std::vector<std::string>& words) const {
  return ReadsStandardInput(words) ? io.inputBytes : Joined(words).size();
}

bool TCommandRun::CodeArgumentsRead(const std::vector<std::string>& words, bool codeList) {
  if (!codeList || ReadsStandardInput(words)) return true;
  try {
    ParseCodeList(Joined(words));
    return true;
  } catch (const CodeListError& error) {
    UsageError(error.what());
    return false;
  }
}

CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description,
                     std::function<void(CLI::App&)> declareOptions) {
  CLI::App* command = app.add_subcommand(name, description);
  // Declaring every command's options took more time than all the work of `tellora hex`.
  command->preparse_callback(
      [command, declare = std::move(declareOptions)](std::size_t) { declare(*command); });
  return command;
}

void AddCodesFlag(CLI::App& command, bool& codeList) {
  command.add_flag(
      "--codes", codeList,
      "TEXT is a list of allophone codes, not English: names (HH1 EH LL AX OW PA4), hex "
      "as tellora hex prints it (0x1B, 0x07) or decimal, separated by blanks or commas");
}

void AddTextArgument(CLI::App& command, std::vector<std::string>& words, const std::string& what) {
  command
      .add_option("TEXT", words,
                  what + "; its words are joined by blanks; - or none reads standard input")
      ->type_name("");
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
  // After the commands, which would take it over as their own.
  app.footer(
      "Examples:\n"
      "  tellora wav -o hello.wav \"Hello, world\"\n"
      "  fortune | tellora say\n"
      "  tellora say --codes \"HH1 EH LL AX OW PA4\"\n"
      "\n"
      "See man tellora for every command, option and file.");
  try {
    app.parse(argc, argv);
  } catch (const ETextInputError& error) {
    run.Fail(error.what());
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() != 0) {
      io.err << "tellora: " << e.what() << " (see tellora --help)\n";
      return 2;
    }
    app.exit(e, io.out, io.err);  // --help, --version
  }
  io.out.flush();
  run.OutputWritten();
  return run.status;
}

}  // namespace tellora::cli
