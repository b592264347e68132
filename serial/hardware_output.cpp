/*
 * Turns the textual serial settings into numbers and line codes, opens a port with them and sends
 * allophone codes at the pace the settings ask for. OpenHardwarePort yields an open port,
 * SendCodes writes and waits code by code, and EndTransmission adds the closing byte and closes
 * the port. The sleep function and stop token come from the caller, which decides how waits pass
 * and whether they can be cut short.
 */
#include "hardware_output.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "files/ascii.h"
#include "tellora/allophones.hpp"

namespace tellora {

namespace {

constexpr std::uint8_t kEndByte = 0x01;  // PA2 closes every transmission

// The lookups below return an array index as the port's code, so the tables must keep the order of
// the comm constants. A name added without a code stops the build here.
static_assert(std::size(kParityNames) == comm::SPACEPARITY + 1 &&
              kParityNames[comm::MARKPARITY] == "Mark");
static_assert(std::size(kStopBitsNames) == comm::TWOSTOPBITS + 1 &&
              kStopBitsNames[comm::ONE5STOPBITS] == "1.5");

}  // namespace

std::int32_t StrToInt(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;  // from_chars takes a minus sign only
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Three cases are refused: no digits ("" or "+"), a value outside 32 bits ("2147483648"), and
  // leftover characters, since "12x" and "0x10" stop at the x.
  if (first == last || error != std::errc() || end != last)
    throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}

// The index is the code, so "even" gives 2. An unknown name does not throw here; its 0xFF is
// stored by the closed port and goes to the device in Open.
std::uint8_t ParityCode(std::string_view name) {
  for (std::uint8_t code = 0; code < std::size(kParityNames); ++code)
    if (EqualIgnoringCase(name, kParityNames[code])) return code;
  return kUnknownLineCode;
}

std::uint8_t StopBitsCode(std::string_view text) {
  for (std::uint8_t code = 0; code < std::size(kStopBitsNames); ++code)
    if (text == kStopBitsNames[code]) return code;
  return kUnknownLineCode;
}

void SleepMs(std::int32_t delayMs) {
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
}

void SleepUnlessStopped(std::int32_t delayMs, std::stop_token stop) {
  std::mutex lock;
  std::condition_variable_any stopped;
  std::unique_lock held(lock);
  // The predicate is always false, so the wait ends by time-out or by the stop request, not by a
  // spurious wake-up. The mutex guards no data; the wait merely requires a lock.
  stopped.wait_for(held, stop, std::chrono::milliseconds(delayMs), [] { return false; });
}

namespace {

std::int32_t SettingNumber(const std::string& text, const char* setting) {
  try {
    return StrToInt(text);
  } catch (const EConvertError& error) {
    // Puts the setting's name in front, as in "Data bits: 'abc' is not a valid integer value".
    throw EConvertError(std::string(setting) + ": " + error.Message);
  }
}

}  // namespace

std::int32_t BitRate(const TSerialSettings& settings) {
  const std::int32_t baudRate = SettingNumber(settings.BaudRate, "Bits per second");
  // Taken as unsigned, "-1" would ask for 4294967295 bits per second.
  if (baudRate <= 0)
    throw EConvertError("Bits per second: '" + settings.BaudRate +
                        "' is not a number of bits per second");
  return baudRate;
}

std::unique_ptr<TCommPort> OpenHardwarePort(const TSerialSettings& settings, comm::TCommApi& api) {
  const std::int32_t baudRate = BitRate(settings);
  const std::int32_t dataBits = SettingNumber(settings.DataBits, "Data bits");
  // Cut to 8 bits, "264" would pass for 8; a text out of range is refused here instead.
  if (dataBits < 0 || dataBits > 255)
    throw EConvertError("Data bits: '" + settings.DataBits + "' is not a number of data bits");
  // The port is still closed here, so the setters just store their values and Open applies them
  // together. If Open throws, the unique_ptr destroys the port object.
  auto port = std::make_unique<TCommPort>(api);
  port->SetPortName(settings.Connector);
  port->SetBaudRate(static_cast<std::uint32_t>(baudRate));
  port->SetByteSize(static_cast<std::uint8_t>(dataBits));
  port->SetParity(ParityCode(settings.Parity));
  port->SetStopBits(StopBitsCode(settings.StopBits));
  port->Open();
  return port;
}

std::int32_t WaitAfterCode(const Code& code, const TSerialSettings& settings) {
  return settings.WaitForEachAllophone ? Allophone(code.allophone).durationMs
                                       : ClampedWriteDelay(settings.WriteDelayMs);
}

// The delay is clamped here too, so that a delay from any source never waits for weeks.
void SendCodes(TCommPort& port, std::span<const Code> codes, const TSerialSettings& settings,
               const std::function<void(std::int32_t)>& sleep, std::stop_token stop) {
  for (const Code& code : codes) {
    // Checked before each code, so a stop during the wait after the second of three codes leaves
    // out the third. The last code is followed by its wait too, which keeps the closing byte from
    // cutting in early.
    if (stop.stop_requested()) break;
    port.Write(&code.allophone, 1);
    sleep(WaitAfterCode(code, settings));
  }
}

void EndTransmission(TCommPort& port) {
  // If this write throws, Close is skipped and the port stays open until its owner closes or
  // destroys it.
  port.WriteByte(kEndByte);
  port.Close();
}

void SendToHardware(TCommPort& port, std::span<const Code> codes, const TSerialSettings& settings,
                    const std::function<void(std::int32_t)>& sleep, std::stop_token stop) {
  // A stop returns normally and the closing byte follows; an ECommError passes straight through,
  // without it.
  SendCodes(port, codes, settings, sleep, stop);
  EndTransmission(port);
}

}  // namespace tellora
