// tellora hex: print the allophone codes of a text as the window's output box shows them, or as
// names, or as a listing for firmware.
#include <CLI/CLI.hpp>

#include <istream>
#include <ostream>
#include <string>

#include "code_listing.h"
#include "commands.h"
#include "ini_file.h"
#include "stream_sink.h"
#include "tellora/translator.hpp"

namespace tellora::cli {

namespace {

struct THexOptions {
  std::string text;
  bool trace = false;
  bool codes = false;
  bool names = false;
  std::string format = "hex";
  TPacingOptions pacing;
};

// The waits of the Arduino fragment: those tellora send would use.
TSerialSettings ArduinoSettings(const THexOptions& options) {
  TSerialSettings settings = LoadSerialSettings(TIniFile(DefaultIniPath()));
  ApplyPacingOptions(options.pacing, settings);
  return settings;
}

void Hex(const THexOptions& options, bool fromArguments, TCommandRun& run) {
  const TListingFormat format = options.names ? TListingFormat::Names : *ListingFormatByName(options.format);
  if (format != TListingFormat::Arduino && options.pacing.Given()) {
    run.UsageError("--delay and --pace go with --format arduino");
    return;
  }
  TCodeListing listing(format, format == TListingFormat::Arduino ? ArduinoSettings(options) : TSerialSettings{});
  TStreamSink sink(run.io.err);
  Translator translator(&sink);
  translator.SetRuleTrace(options.trace);
  CodeString translated;
  const auto print = [&](const std::string& line) {
    if (options.codes) {
      const auto codes = ReadCodeList(line, run);
      if (codes) run.io.out << listing.Entry(line, *codes);
      return codes.has_value();
    }
    translator.Translate(line, translated);
    run.io.out << listing.Entry(line, translated);
    return true;
  };
  run.io.out << listing.Head();
  if (fromArguments) {
    print(options.text);
    return;
  }
  std::string line;
  while (std::getline(run.io.in, line) && print(line)) {
  }
}

}  // namespace

void AddHexCommand(CLI::App& app, TCommandRun& run) {
  auto options = std::make_shared<THexOptions>();
  CLI::App* hex = app.add_subcommand(
      "hex", "Print the allophone codes of TEXT (or of each line of standard input) in hex, as "
             "names, or as a listing for firmware");
  CLI::Option* text =
      hex->add_option("TEXT", options->text, "Text to translate; - or none reads standard input");
  CLI::Option* codes = hex->add_flag("--codes", options->codes, kCodesHelp);
  hex->add_flag("--trace", options->trace, "Write each rule that fires to standard error")->excludes(codes);
  CLI::Option* names = hex->add_flag("--names", options->names, "Print allophone names instead of hex");
  hex->add_option("--format", options->format,
                  "hex (the default), names, c (a C array), arduino (a sketch fragment that sends "
                  "the codes on Serial), bin (the bytes) or json")
      ->check(CLI::IsMember({"hex", "names", "c", "arduino", "bin", "json"}))
      ->excludes(names);
  AddPacingOptions(*hex, options->pacing, "(--format arduino) ");
  hex->callback([options, text, &run] {
    Hex(*options, text->count() > 0 && options->text != "-", run);
  });
}

}  // namespace tellora::cli
