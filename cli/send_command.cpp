// tellora send: the codes of a text over a serial line to speech hardware, byte for byte and
// with the timing of the window's Hardware button. Options left out come from the options file.
#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "comm_port.h"
#include "commands.h"
#include "files/ascii.h"
#include "hardware_output.h"
#include "ini_file.h"
#include "option_checks.h"
#include "serial_settings.h"
#include "stream_sink.h"
#include "tellora/translator.hpp"

namespace tellora::cli {

namespace {

// Each serial setting is optional so that one left out can be told from one given and the options
// file's value kept.
struct TSendOptions {
  std::optional<std::string> port, baud, dataBits, parity, stopBits;
  TPacingOptions pacing;
  TTextOptions text;
  TPronunciationOptions pronunciation;
};

TSerialSettings ChosenSettings(const TSendOptions& options, TCommandIo& io) {
  const TIniFile ini(DefaultIniPath());
  if (const std::string refusal = ini.Refusal(); !refusal.empty())
    io.err << "tellora send: the options file " << ini.Path() << " is not used: " << refusal
           << '\n';
  TSerialSettings settings = LoadSerialSettings(ini);
  // The connector named here is the one that will be used: without --port nothing below replaces
  // it. The note does not stop the command.
  if (!options.port && !NamesPort(ini)) {
    io.err << "tellora send: no port chosen, with --port or in " << ini.Path() << "; sending to "
           << settings.Connector << DeviceNote(settings.Connector) << '\n';
  }
  // Only options that were given replace a loaded value: with --baud 1200 alone, the port, data
  // bits, parity and stop bits stay as loaded.
  if (options.port) settings.Connector = *options.port;
  if (options.baud) settings.BaudRate = *options.baud;
  if (options.dataBits) settings.DataBits = *options.dataBits;
  if (options.parity) settings.Parity = *options.parity;
  if (options.stopBits) settings.StopBits = *options.stopBits;
  ApplyPacingOptions(options.pacing, settings);
  return settings;
}

// The port is opened before the text is translated, as the window's Hardware button does it.
// Each piece of the text is printed and sent before the next is read. A list of codes in the
// arguments is read before the port is opened, so that a word that is no allophone sends nothing.
void Send(const TSendOptions& options, TCommandRun& run) {
  if (!run.TextArgumentsRead(options.text)) return;
  std::optional<TTextInput> text = run.Text(options.text);
  if (!text) return;
  TCommandIo& io = run.io;
  TStreamSink sink(io.err);
  Translator translator(&sink);
  if (!options.text.codes && !SetUpPronunciation(options.pronunciation, translator, run)) return;
  // Settings are read and the port opened only once the text and the pronunciation are ready, so
  // that a failure there leaves the port unopened.
  const TSerialSettings settings = ChosenSettings(options, io);
  try {
    const std::unique_ptr<TCommPort> port = OpenHardwarePort(settings);
    TTextCodes pieces(*text, translator, options.text.codes);
    std::vector<Code> codes;
    bool endsLine = false;
    // The inner try catches a bad code met in the middle of the text, after codes may have been
    // sent. Control then goes on to EndTransmission and returns with status 2, while a port error
    // leaves both blocks and skips the ending.
    try {
      while (pieces.Next(codes, endsLine)) {
        // The piece is printed and flushed before it is sent, so the codes can be followed while
        // the slower line takes them. If sending fails, the last piece shown may not have gone out
        // whole.
        io.out << HexList(codes);
        if (endsLine) io.out << '\n';
        io.out.flush();
        SendCodes(*port, codes, settings);
      }
    } catch (const CodeListError& error) {
      // What was sent is closed as usual.
      run.UsageError(error.what());
    }
    EndTransmission(*port);
    return;
  } catch (const ECommError& error) {
    io.err << "tellora send: " << error.what() << '\n';
  } catch (const EConvertError& error) {
    io.err << "tellora send: " << error.Message << '\n';
  }
  // Reached only from the two outer catch blocks; the return after EndTransmission passes it by. A
  // port error while ending the transmission thus turns an earlier status of 2 into 1.
  run.status = 1;
}

// The names of the settings dialog, as the command takes them.
std::vector<std::string> LowerCaseNames(std::span<const std::string_view> names) {
  // Listed and OneOf take vectors of std::string, hence the copies; the order of the names is
  // kept.
  std::vector<std::string> lower;
  for (const std::string_view name : names) lower.push_back(AsciiLower(name));
  return lower;
}

}  // namespace

void AddPacingOptions(CLI::App& command, TPacingOptions& options, const std::string& helpPrefix) {
  // The check sees the text before it is converted to int, and reads it as the wider long long:
  // 12ms, -1 and 99999999999 all get the same kind of plain message.
  command
      .add_option("--delay", options.delayMs,
                  helpPrefix + "Write delay after each code: 0 to 9999 milliseconds")
      ->type_name("MS")
      ->check(NumberIn<long long>(0, kMaxWriteDelayMs, "a write delay: 0 to 9999 milliseconds"));
  command
      .add_option("--pace", options.pace,
                  helpPrefix +
                      "Wait after each code: fixed, the write delay; allophone, as long as "
                      "each allophone plays, for a board that cannot see the chip's "
                      "load request")
      ->type_name("PACE")
      ->check(OneOf({"fixed", "allophone"}, false));
}

void ApplyPacingOptions(const TPacingOptions& options, TSerialSettings& settings) {
  // An option left out leaves its setting alone. The two are independent: --delay 20 --pace
  // allophone sets both, and --pace fixed turns off a wait for each allophone that the options
  // file asked for.
  if (options.delayMs) settings.WriteDelayMs = *options.delayMs;
  if (options.pace) settings.WaitForEachAllophone = *options.pace == "allophone";
}

void AddSendCommand(CLI::App& app, TCommandRun& run) {
  auto options = std::make_shared<TSendOptions>();
  CLI::App* send = AddCommand(
      app, run, "send",
      "Send the allophone codes of TEXT (or of each line of standard input) over a serial port to "
      "speech hardware: one byte per code, each followed by the write delay, then 0x01. Prints "
      "the codes in hex.",
      [options](CLI::App& command) {
        command
            .add_option("--port", options->port,
                        "Serial port: COM1: to COM9: (/dev/ttyS0 to /dev/ttyS8) or a device path "
                        "such as /dev/ttyUSB0")
            ->type_name("DEV")
            ->check(CLI::Validator(
                [](std::string& name) { return name.empty() ? "the port's name is empty" : ""; },
                ""));
        // The upper bound is 2^32 - 1, which a 32-bit signed int cannot hold, hence long long. The
        // value itself stays text.
        command.add_option("--baud", options->baud, "Bits per second, such as 9600")
            ->type_name("RATE")
            ->check(
                NumberIn<long long>(1, 4294967295, "a number of bits per second, such as 9600"));
        command.add_option("--data-bits", options->dataBits, "Data bits: 5 to 8")
            ->type_name("N")
            ->check(NumberIn<long long>(5, 8, "a number of data bits: 5 to 8"));
        const std::vector<std::string> parities = LowerCaseNames(kParityNames);
        const std::vector<std::string> stopBits = LowerCaseNames(kStopBitsNames);
        // Parity is accepted in any letter case and passed on as typed, since the check does not
        // change the text.
        command.add_option("--parity", options->parity, "Parity: " + Listed(parities))
            ->type_name("PARITY")
            ->check(OneOf(parities, true));
        command.add_option("--stop-bits", options->stopBits, "Stop bits: " + Listed(stopBits))
            ->type_name("N")
            ->check(OneOf(stopBits, false));
        AddPacingOptions(command, options->pacing);
        AddTextOptions(command, options->text, "Text to translate and send");
        AddPronunciationOptions(command, options->pronunciation);
      });
  send->footer(
      "Options left out are taken from the options file that the window's Serial Port "
      "Settings dialog writes (TELLORA_CONFIG, else "
      "$XDG_CONFIG_HOME/tellora/tellora.ini, else ~/.config/tellora/tellora.ini).");
  send->callback([options, &run] { Send(*options, run); });
}

}  // namespace tellora::cli
