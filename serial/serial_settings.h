#pragma once
// The serial settings in effect, as one record: read from and written to section
// CommPortSettings of the options file, here and nowhere else, for the window and the command.

#include <cstdint>
#include <string>
#include <string_view>

#include "ini_file.h"

namespace tellora {

// The longest write delay, in ms: the most the settings dialog's four digits can show.
inline constexpr std::int32_t kMaxWriteDelayMs = 9999;

// A delay brought into 0 to kMaxWriteDelayMs: a hand-edited file or an option may hold any number,
// and a delay of days per code would freeze the hardware output.
constexpr std::int32_t ClampedWriteDelay(std::int32_t delayMs) {
  return delayMs < 0 ? 0 : delayMs > kMaxWriteDelayMs ? kMaxWriteDelayMs : delayMs;
}

// The parity and stop-bits settings by name, as the settings dialog offers them, the options file
// keeps them and the command takes them (in any case of letters for parity), each at the index of
// its code in the port's line settings (comm::NOPARITY to comm::SPACEPARITY, comm::ONESTOPBIT to
// comm::TWOSTOPBITS).
inline constexpr std::string_view kParityNames[] = {"None", "Odd", "Even", "Mark", "Space"};
inline constexpr std::string_view kStopBitsNames[] = {"1", "1.5", "2"};

struct TSerialSettings {
  // The texts as the settings dialog shows them; they become numbers and codes only when a port
  // is opened with them.
  std::string Connector = "COM1:";
  std::string BaudRate = "9600";
  std::string DataBits = "8";
  std::string Parity = "None";
  std::string StopBits = "1";
  std::int32_t WriteDelayMs = 100;
  // For a board that cannot see the chip's load request: wait after each code for as long as
  // its allophone plays, instead of the write delay.
  bool WaitForEachAllophone = false;

  friend bool operator==(const TSerialSettings&, const TSerialSettings&) = default;
};

// A missing key gives its default; a key present with an empty text reads as empty. The write
// delay is decimal or hexadecimal after "0x"; one that is no number reads as 100, and it is
// clamped to 0 to kMaxWriteDelayMs. Waiting for each allophone is on when its key holds a number
// other than 0.
TSerialSettings LoadSerialSettings(const TIniFile& ini);
// Whether the file names a port, rather than leaving it to the default.
bool NamesPort(const TIniFile& ini);
// Writes every key. Throws EIniWriteError, and then the file is as it was.
void SaveSerialSettings(TIniFile& ini, const TSerialSettings& settings);

}  // namespace tellora
