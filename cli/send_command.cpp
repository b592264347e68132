// tellora send: the codes of a text over a serial line to speech hardware, byte for byte and
// with the timing of the window's Hardware button. Options left out come from the options file.
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "comm_port.h"
#include "comm_settings_keys.h"
#include "commands.h"
#include "hardware_output.h"
#include "ini_file.h"
#include "sp0256emulator.h"
#include "text_bytes.h"

namespace tellora::cli {

namespace {

struct SendOptions {
  std::optional<std::string> port, baud, dataBits, parity, stopBits;
  std::optional<int> delayMs;
  std::string text;
};

TLineSettings StoredLineSettings() {
  using namespace comm_settings;
  const TIniFile ini(DefaultIniPath());
  const auto text = [&ini](const char* key, const char* defaultValue) {
    return ini.ReadString(kSection, key, defaultValue).toStdString();
  };
  TLineSettings settings;
  settings.Connector = text(kConnectorKey, kDefaultConnector);
  settings.BaudRate = text(kBaudRateKey, kDefaultBaudRate);
  settings.DataBits = text(kDataBitsKey, kDefaultDataBits);
  settings.Parity = ParityCode(text(kParityKey, kDefaultParity));
  settings.StopBits = StopBitsCode(text(kStopBitsKey, kDefaultStopBits));
  settings.WriteDelayMs = ini.ReadInteger(kSection, kWriteDelayKey, kDefaultWriteDelayMs);
  return settings;
}

TLineSettings ChosenLineSettings(const SendOptions& options) {
  TLineSettings settings = StoredLineSettings();
  if (options.port) settings.Connector = *options.port;
  if (options.baud) settings.BaudRate = *options.baud;
  if (options.dataBits) settings.DataBits = *options.dataBits;
  if (options.parity) settings.Parity = ParityCode(*options.parity);
  if (options.stopBits) settings.StopBits = StopBitsCode(*options.stopBits);
  if (options.delayMs) settings.WriteDelayMs = *options.delayMs;
  return settings;
}

int Send(const SendOptions& options) {
  const TLineSettings settings = ChosenLineSettings(options);
  TSP0256Emulator engine;
  const auto translate = [&] {
    engine.Translate(ToEngineBytes(options.text).c_str());
    std::cout << HexList(engine.GetCodes()) << std::endl;
    return engine.GetCodes();
  };
  try {
    SendToHardware(settings, translate);
    return 0;
  } catch (const ECommError& error) {
    std::fprintf(stderr, "tellora send: %s\n", DescribeCommError(error, settings.Connector).c_str());
  } catch (const EConvertError& error) {
    std::fprintf(stderr, "tellora send: %s\n", error.Message.c_str());
  }
  return 1;
}

}  // namespace

void AddSendCommand(CLI::App& app) {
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
  send->add_option("--delay", options->delayMs, "Write delay after each code, in milliseconds")
      ->check(CLI::NonNegativeNumber);
  send->add_option("TEXT", options->text, "Text to translate and send")->required();
  send->footer("Options left out are taken from the options file that the window's Serial Port "
               "Settings dialog writes (TELLORA_CONFIG, else "
               "$XDG_CONFIG_HOME/tellora/tellora.ini, else ~/.config/tellora/tellora.ini).");
  send->callback([options] { gExitStatus = Send(*options); });
}

}  // namespace tellora::cli
