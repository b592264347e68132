#pragma once
// Sending the allophone codes of a text to speech hardware over a serial line: one byte per
// code, each flushed and followed by the write delay, then one byte 0x01 (PA2).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "comm_api.h"

namespace tellora {

// The serial settings in effect: the texts as the settings dialog keeps them, the codes of
// parity and stop bits as the port takes them.
struct TLineSettings {
  std::string Connector = "COM1:";
  std::string BaudRate = "9600";
  std::string DataBits = "8";
  std::uint8_t Parity = comm::NOPARITY;
  std::uint8_t StopBits = comm::ONESTOPBIT;
  std::int32_t WriteDelayMs = 100;
};

// A text that should hold a whole number and does not.
struct EConvertError {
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

// Opens the port with the settings, then calls translate, which returns the code string
// (NUL-terminated, code + 1 per byte), and sends it. The port is closed however this ends.
// Throws ECommError, or EConvertError for a bit rate or data bits that are not a number.
void SendToHardware(const TLineSettings& settings,
                    const std::function<const unsigned char*()>& translate,
                    comm::TCommApi& api = comm::SystemCommApi(),
                    const std::function<void(std::int32_t)>& sleep = SleepMs);

}  // namespace tellora
