// tellora hex: print the allophone codes of a text as the window's output box shows them, or as
// names, or as a listing for firmware.
#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "code_listing.h"
#include "commands.h"
#include "hardware_output.h"
#include "ini_file.h"
#include "option_checks.h"
#include "stream_sink.h"
#include "tellora/translator.hpp"

namespace tellora::cli {

namespace {

// Filled by the parser through the references that AddHexCommand binds, then read by Hex once
// parsing is done.
struct THexOptions {
  TTextOptions text;
  bool trace = false;
  TPronunciationOptions pronunciation;
  bool names = false;
  std::string format = "hex";
  std::string name;  // of the C listing's arrays; empty: after their texts
  TPacingOptions pacing;
};

// The waits of the Arduino fragment: those tellora send would use.
TSerialSettings ArduinoSettings(const THexOptions& options, TCommandRun& run) {
  // Settings from the options file come first and those of --delay and --pace are laid over them,
  // so an option given wins. A refused file is reported, and the command goes on with what
  // LoadSerialSettings gives.
  const TIniFile ini(DefaultIniPath());
  if (const std::string refusal = ini.Refusal(); !refusal.empty())
    run.io.err << "tellora: the options file " << ini.Path() << " is not used: " << refusal << '\n';
  TSerialSettings settings = LoadSerialSettings(ini);
  ApplyPacingOptions(options.pacing, settings);
  return settings;
}

// One output line per line of text, its pieces' codes one after another, so that a long line
// loses none.
void PrintHex(TTextCodes& codes, TCommandRun& run) {
  std::vector<Code> piece;
  bool endsLine = false;
  while (codes.Next(piece, endsLine)) {
    run.io.out << HexList(piece);
    if (endsLine) run.io.out << '\n';
    // Tested after each piece, so that a long input is not translated to its end once the output
    // can no longer be written.
    if (!run.OutputWritten()) return;
  }
}

// One entry per line of text, with the line and all its codes.
void PrintListing(TCodeListing& listing, TTextInput& text, Translator& translator, bool codeList,
                  const std::string& name, TCommandRun& run) {
  run.io.out << listing.Head();
  std::string part, line;
  std::vector<Code> lineCodes, piece;
  bool endsLine = false;
  while (text.Next(part, endsLine)) {
    // The listing needs a line's words beside its codes, so the outer loop reads the text and each
    // part is translated through a reader of its own. Line ends are taken from the outer loop;
    // pieceEndsLine is not used.
    TTextInput partText(part);
    TTextCodes codes(partText, translator, codeList);
    bool pieceEndsLine = false;
    while (codes.Next(piece, pieceEndsLine))
      lineCodes.insert(lineCodes.end(), piece.begin(), piece.end());
    line += part;
    // A line that arrives in three parts passes here twice without output and gives one entry at
    // the third, holding the whole text and all its codes. Memory therefore grows with the longest
    // line, not with the text.
    if (!endsLine) continue;
    run.io.out << listing.Entry(line, lineCodes, name);
    if (!run.OutputWritten()) return;
    line.clear();
    lineCodes.clear();
  }
}

void Hex(const THexOptions& options, TCommandRun& run) {
  // The parser refuses --names together with --format, so names can simply win here over the
  // default hex.
  const TListingFormat format =
      options.names ? TListingFormat::Names : *ListingFormatByName(options.format);
  const bool firmware = format == TListingFormat::C || format == TListingFormat::Arduino;
  // Options that do not suit the format are refused before the text, the dictionary or the options
  // file is read.
  if (format != TListingFormat::Arduino && options.pacing.Given()) {
    run.OptionError("--delay and --pace go with --format arduino");
    return;
  }
  if (!firmware && !options.name.empty()) {
    run.OptionError("--name goes with --format c or arduino");
    return;
  }
  if (!run.TextArgumentsRead(options.text)) return;
  // Declared before the translator, which is given its address, so that the sink outlives it.
  TStreamSink sink(run.io.err);
  Translator translator(&sink);
  translator.SetRuleTrace(options.trace);
  // With --codes there is nothing to pronounce, so a missing words file cannot fail the command.
  if (!options.text.codes && !SetUpPronunciation(options.pronunciation, translator, run)) return;
  std::optional<TTextInput> text = run.Text(options.text);
  if (!text) return;
  try {
    // Hex goes out piece by piece without a heading; the other formats need whole lines and go
    // through PrintListing.
    if (format == TListingFormat::Hex) {
      TTextCodes codes(*text, translator, options.text.codes);
      PrintHex(codes, run);
      return;
    }
    const TSerialSettings settings =
        format == TListingFormat::Arduino ? ArduinoSettings(options, run) : TSerialSettings{};
    // The sketch's bit rate comes from the options file: it is checked as send checks it, so
    // that no value of it can put text into the sketch.
    if (format == TListingFormat::Arduino) BitRate(settings);
    TCodeListing listing(format, settings);
    PrintListing(listing, *text, translator, options.text.codes, options.name, run);
  } catch (const CodeListError& error) {
    // A bad code in a list exits with 2, a failed conversion with 1. Lines already printed by then
    // stay printed.
    run.UsageError(error.what());
  } catch (const EConvertError& error) {
    run.Fail(error.Message);
  }
}

}  // namespace

void AddHexCommand(CLI::App& app, TCommandRun& run) {
  // Both lambdas hold the shared options, since they run after this function has returned; run is
  // held by reference and must still exist when the command line is parsed.
  auto options = std::make_shared<THexOptions>();
  CLI::App* hex = AddCommand(
      app, run, "hex",
      "Print the allophone codes of TEXT (or of each line of standard input) in hex, as names, or "
      "as a listing for firmware",
      [options](CLI::App& command) {
        AddTextOptions(command, options->text, "Text to translate");
        AddPronunciationOptions(command, options->pronunciation);
        command.add_flag("--trace", options->trace,
                         "Write where each word's pronunciation comes from (your words, the "
                         "dictionary or the letter rules) and each rule that fires to standard "
                         "error (not with --codes)");
        CLI::Option* names = command.add_flag(
            "--names", options->names, "Print allophone names instead of hex (--format names)");
        // Letter case counts here: arduino is accepted, Arduino is not.
        command
            .add_option("--format", options->format,
                        "hex (the default), names, c (a C array), arduino (a sketch fragment that "
                        "sends the codes on Serial), bin (the bytes) or json")
            ->type_name("FORMAT")
            ->check(OneOf({"hex", "names", "c", "arduino", "bin", "json"}, false))
            ->excludes(names);
        command
            .add_option("--name", options->name,
                        "(--format c or arduino) Call the array IDENT, not after its text; the "
                        "arrays of further lines get _2, _3 and so on")
            ->type_name("IDENT")
            ->check(CLI::Validator(
                [](std::string& name) -> std::string {
                  // An empty string tells CLI11 that the value is valid; other text is the error
                  // message.
                  if (IsListingName(name)) return "";
                  return "'" + name +
                         "' cannot name an array: letters, digits and _ (not first a digit), "
                         "and no keyword of C";
                },
                ""));
        AddPacingOptions(command, options->pacing, "(--format arduino) ");
      });
  hex->callback([options, &run] {
    if (options->trace && options->text.codes) {
      run.OptionError("--trace and --codes cannot be given together: codes have no rules");
      return;
    }
    Hex(*options, run);
  });
}

}  // namespace tellora::cli
