// tellora hex: print the allophone codes of a text as the window's output box shows them.
#include <CLI/CLI.hpp>

#include <istream>
#include <ostream>
#include <string>

#include "commands.h"
#include "stream_sink.h"
#include "tellora/translator.hpp"

namespace tellora::cli {

namespace {

struct THexOptions {
  std::string text;
  bool trace = false;
};

}  // namespace

void AddHexCommand(CLI::App& app, TCommandRun& run) {
  auto options = std::make_shared<THexOptions>();
  CLI::App* hex = app.add_subcommand(
      "hex", "Print the allophone codes of TEXT (or of each line of standard input) in hex");
  CLI::Option* text =
      hex->add_option("TEXT", options->text, "Text to translate; - or none reads standard input");
  hex->add_flag("--trace", options->trace, "Write each rule that fires to standard error");
  hex->callback([options, text, &run] {
    TStreamSink sink(run.io.err);
    Translator translator(&sink);
    translator.SetRuleTrace(options->trace);
    CodeString codes;
    const auto print = [&](const std::string& line) {
      translator.Translate(line, codes);
      run.io.out << HexList(codes) << '\n';
    };
    if (text->count() > 0 && options->text != "-") {
      print(options->text);
      return;
    }
    std::string line;
    while (std::getline(run.io.in, line)) print(line);
  });
}

}  // namespace tellora::cli
