// tellora hex: print the allophone codes of a text as the window's output box shows them.
#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "stream_sink.h"
#include "tellora/translator.hpp"

namespace tellora::cli {

namespace {

struct THexOptions {
  std::vector<std::string> words;
  bool trace = false;
};

// One output line per line of text, its pieces' codes one after another, so that a long line
// loses none.
void PrintHex(const THexOptions& options, TCommandRun& run) {
  TStreamSink sink(run.io.err);
  Translator translator(&sink);
  translator.SetRuleTrace(options.trace);
  TTextInput text = run.Text(options.words);
  TCodePieces pieces(text, translator);
  CodeString codes;
  bool endsLine = false;
  while (pieces.Next(codes, endsLine)) {
    run.io.out << HexList(codes);
    if (endsLine) run.io.out << '\n';
    if (!run.OutputWritten()) return;
  }
}

}  // namespace

void AddHexCommand(CLI::App& app, TCommandRun& run) {
  auto options = std::make_shared<THexOptions>();
  CLI::App* hex = app.add_subcommand(
      "hex", "Print the allophone codes of TEXT (or of each line of standard input) in hex");
  AddTextArgument(*hex, options->words, "Text to translate");
  hex->add_flag("--trace", options->trace, "Write each rule that fires to standard error");
  hex->callback([options, &run] { PrintHex(*options, run); });
}

}  // namespace tellora::cli
