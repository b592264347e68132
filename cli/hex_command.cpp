// tellora hex: print the allophone codes of a text as the window's output box shows them.
#include <iostream>
#include <string>

#include "commands.h"
#include "sp0256emulator.h"
#include "text_bytes.h"

namespace tellora::cli {

namespace {

void PrintHex(TSP0256Emulator& engine, const std::string& text) {
  engine.Translate(ToEngineBytes(text).c_str());
  std::cout << HexList(engine.GetCodes()) << '\n';
}

struct HexOptions {
  std::string text;
  bool trace = false;
};

}  // namespace

void AddHexCommand(CLI::App& app) {
  auto options = std::make_shared<HexOptions>();
  CLI::App* hex = app.add_subcommand(
      "hex", "Print the allophone codes of TEXT (or of each line of standard input) in hex");
  CLI::Option* text =
      hex->add_option("TEXT", options->text, "Text to translate; - or none reads standard input");
  hex->add_flag("--trace", options->trace, "Write each rule that fires to standard error");
  hex->callback([options, text] {
    TSP0256Emulator engine;
    if (options->trace) engine.SetRuleTrace(stderr);
    if (text->count() > 0 && options->text != "-") {
      PrintHex(engine, options->text);
      return;
    }
    std::string line;
    while (std::getline(std::cin, line)) PrintHex(engine, line);
  });
}

}  // namespace tellora::cli
