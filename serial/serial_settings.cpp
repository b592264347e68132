/*
 * Moves the serial settings between the options file and a TSerialSettings record. Loading and
 * saving both walk one table that pairs a key with a text field, so the two directions use the
 * same keys; the delay and the wait flag are handled separately because they are not texts.
 */
#include "serial_settings.h"

#include "hardware_output.h"

namespace tellora {

namespace {

constexpr const char* kSection = "CommPortSettings";

// The key of each text of the record.
struct TTextKey {
  const char* key;
  std::string TSerialSettings::*field;
};

// clang-format off
constexpr TTextKey kTextKeys[] = {
    {"Connector", &TSerialSettings::Connector}, {"BAUDRate", &TSerialSettings::BaudRate},
    {"DataBits", &TSerialSettings::DataBits},   {"Parity", &TSerialSettings::Parity},
    {"StopBits", &TSerialSettings::StopBits},
};
// clang-format on
constexpr const char* kWriteDelayKey = "WriteDelay";
constexpr const char* kWaitForEachAllophoneKey = "WaitForEachAllophone";

}  // namespace

TSerialSettings LoadSerialSettings(const TIniFile& ini) {
  TSerialSettings settings;
  for (const TTextKey& text : kTextKeys) {
    // The field's initial value serves as the default, so defaults are kept in the record alone.
    settings.*text.field = ini.ReadString(kSection, text.key, settings.*text.field);
  }
  settings.WriteDelayMs =
      ClampedWriteDelay(ini.ReadInteger(kSection, kWriteDelayKey, settings.WriteDelayMs));
  settings.WaitForEachAllophone = ini.ReadInteger(kSection, kWaitForEachAllophoneKey, 0) != 0;
  return settings;
}

bool NamesPort(const TIniFile& ini) {
  // A missing key reads as the default given, whichever it is.
  const TSerialSettings defaults;
  // The key is read with two different defaults. If missing, "COM1:" and "" differ, giving false;
  // if present, both reads agree, even when it holds "COM1:". Connector must stay first in
  // kTextKeys.
  return ini.ReadString(kSection, kTextKeys[0].key, defaults.Connector) ==
         ini.ReadString(kSection, kTextKeys[0].key, "");
}

void SaveSerialSettings(TIniFile& ini, const TSerialSettings& settings) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const TTextKey& text : kTextKeys) values.emplace_back(text.key, settings.*text.field);
  // Written unclamped: 12000 is stored as such and loads as 9999.
  values.emplace_back(kWriteDelayKey, std::to_string(settings.WriteDelayMs));
  values.emplace_back(kWaitForEachAllophoneKey, settings.WaitForEachAllophone ? "1" : "0");
  ini.WriteStrings(kSection, values);
}

}  // namespace tellora
