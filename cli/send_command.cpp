// tellora send: the codes of a text over a serial line to speech hardware, byte for byte and
// with the timing of the window's Hardware button. Options left out come from the options file.
#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "comm_port.h"
#include "commands.h"
#include "hardware_output.h"
#include "ini_file.h"
#include "serial_settings.h"
#include "stream_sink.h"
#include "tellora/translator.hpp"

namespace tellora::cli {

namespace {

struct SendOptions {
  std::optional<std::string> port, baud, dataBits, parity, stopBits;
  TPacingOptions pacing;
  bool codes = false;
  std::string text;
};

TSerialSettings ChosenSettings(const SendOptions& options) {
  TSerialSettings settings = LoadSerialSettings(TIniFile(DefaultIniPath()));
  if (options.port) settings.Connector = *options.port;
  if (options.baud) settings.BaudRate = *options.baud;
  if (options.dataBits) settings.DataBits = *options.dataBits;
  if (options.parity) settings.Parity = *options.parity;
  if (options.stopBits) settings.StopBits = *options.stopBits;
  ApplyPacingOptions(options.pacing, settings);
  return settings;
}

// The port is opened before the text is translated, as the window's Hardware button does it.
// A list of codes is read before the port is opened, so that a word that is no allophone sends
// nothing.
void Send(const SendOptions& options, TCommandRun& run) {
  std::optional<std::vector<Code>> list;
  if (options.codes && !(list = ReadCodeList(options.text, run))) return;
  const TSerialSettings settings = ChosenSettings(options);
  try {
    const std::unique_ptr<TCommPort> port = OpenHardwarePort(settings);
    TStreamSink sink(run.io.err);
    Translator translator(&sink);
    CodeString translated;
    if (!list) translator.Translate(options.text, translated);
    const std::span<const Code> codes = list ? std::span<const Code>(*list) : std::span<const Code>(translated);
    run.io.out << HexList(codes) << std::endl;
    SendToHardware(*port, codes, settings);
    return;
  } catch (const ECommError& error) {
    run.io.err << "tellora send: " << error.what() << '\n';
  } catch (const EConvertError& error) {
    run.io.err << "tellora send: " << error.Message << '\n';
  }
  run.status = 1;
}

}  // namespace

void AddPacingOptions(CLI::App& command, TPacingOptions& options, const std::string& helpPrefix) {
  command.add_option("--delay", options.delayMs, helpPrefix + "Write delay after each code, in milliseconds")
      ->check(CLI::NonNegativeNumber);
  command.add_option("--pace", options.pace,
                     helpPrefix + "Wait after each code: fixed, the write delay; allophone, as long as "
                                  "each allophone plays, for a board that cannot see the chip's "
                                  "load request")
      ->check(CLI::IsMember({"fixed", "allophone"}));
}

void ApplyPacingOptions(const TPacingOptions& options, TSerialSettings& settings) {
  if (options.delayMs) settings.WriteDelayMs = *options.delayMs;
  if (options.pace) settings.WaitForEachAllophone = *options.pace == "allophone";
}

void AddSendCommand(CLI::App& app, TCommandRun& run) {
  auto options = std::make_shared<SendOptions>();
  CLI::App* send = app.add_subcommand(
      "send",
      "Send the allophone codes of TEXT over a serial port to speech hardware: one byte per "
      "code, each followed by the write delay, then 0x01. Prints the codes in hex.");
  send->add_option("--port", options->port,
                   "Serial port: COM1: to COM9: (/dev/ttyS0 to /dev/ttyS8) or a device path "
                   "such as /dev/ttyUSB0");
  send->add_option("--baud", options->baud, "Bits per second, such as 9600");
  send->add_option("--data-bits", options->dataBits, "Data bits: 5 to 8");
  send->add_option("--parity", options->parity, "Parity: none, odd, even, mark or space")
      ->check(CLI::IsMember({"none", "odd", "even", "mark", "space"}, CLI::ignore_case));
  send->add_option("--stop-bits", options->stopBits, "Stop bits: 1, 1.5 or 2")
      ->check(CLI::IsMember({"1", "1.5", "2"}));
  AddPacingOptions(*send, options->pacing);
  send->add_flag("--codes", options->codes, kCodesHelp);
  send->add_option("TEXT", options->text, "Text to translate and send")->required();
  send->footer("Options left out are taken from the options file that the window's Serial Port "
               "Settings dialog writes (TELLORA_CONFIG, else "
               "$XDG_CONFIG_HOME/tellora/tellora.ini, else ~/.config/tellora/tellora.ini).");
  send->callback([options, &run] { Send(*options, run); });
}

}  // namespace tellora::cli
