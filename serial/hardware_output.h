#pragma once
// Sending allophone codes to speech hardware over a serial line: one byte per code, each
// flushed and followed by the write delay, then one byte 0x01 (PA2).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>

#include "comm_api.h"
#include "comm_port.h"
#include "serial_settings.h"
#include "tellora/codes.hpp"

namespace tellora {

// A text that should hold a whole number and does not.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message)
      : std::runtime_error(message), Message(message) {}
  std::string Message;
};

// Strict conversion: an optional sign and decimal digits, nothing else, within 32 bits.
std::int32_t StrToInt(const std::string& text);

// A parity or stop-bits text no port knows; the port refuses it when it is opened.
inline constexpr std::uint8_t kUnknownLineCode = 0xFF;
// "None", "Odd", "Even", "Mark", "Space" in any case of letters.
std::uint8_t ParityCode(std::string_view name);
// "1", "1.5", "2" exactly.
std::uint8_t StopBitsCode(std::string_view text);

void SleepMs(std::int32_t delayMs);
// Waits delayMs, or until stop is requested.
void SleepUnlessStopped(std::int32_t delayMs, std::stop_token stop);

// The settings' bit rate; throws EConvertError when it is no number of bits per second.
std::int32_t BitRate(const TSerialSettings& settings);

// Opens the port named in the settings with their line settings. Throws EConvertError for a
// bit rate or data bits that are no number, before the port is touched, and ECommError when
// the port cannot be opened with them.
std::unique_ptr<TCommPort> OpenHardwarePort(const TSerialSettings& settings,
                                            comm::TCommApi& api = comm::SystemCommApi());

// How long to wait after sending a code: the write delay (clamped, see ClampedWriteDelay), or,
// for a board that waits for each allophone, how long the allophone plays (the data sheet's
// duration).
std::int32_t WaitAfterCode(const Code& code, const TSerialSettings& settings);

// Sends each code down an open port, each followed by its wait. Throws ECommError; the bytes
// already written stay sent. A stop leaves out the codes not yet sent.
void SendCodes(TCommPort& port, std::span<const Code> codes, const TSerialSettings& settings,
               const std::function<void(std::int32_t)>& sleep = SleepMs, std::stop_token stop = {});
// Sends the closing 0x01 (PA2), which leaves the chip quiet, and closes the port.
void EndTransmission(TCommPort& port);
// Both: the codes and the closing 0x01, which a stop does not leave out.
void SendToHardware(TCommPort& port, std::span<const Code> codes, const TSerialSettings& settings,
                    const std::function<void(std::int32_t)>& sleep = SleepMs,
                    std::stop_token stop = {});

}  // namespace tellora
