// The serial settings record in the options file.
#include "serial_settings.h"

#include <gtest/gtest.h>

#include "wav_fixtures.h"

namespace tellora {
namespace {

TEST(SerialSettings, MissingKeysGiveTheDefaultsAndPresentOnesAreTakenAsTheyStand) {
  testing::TTempFolder folder;
  TIniFile ini(folder / "tellora.ini");
  // No file has been written yet, so each field shows its default.
  EXPECT_EQ(LoadSerialSettings(ini), (TSerialSettings{"COM1:", "9600", "8", "None", "1", 100}));
  // An empty Connector is a value and stays empty, while the absent DataBits falls back to 8.
  // "odd" keeps its lower case, and 0x20 is read as hex, giving 32.
  testing::WriteFile(ini.Path(),
                     "[CommPortSettings]\nConnector=\nBAUDRate=57600\nParity=odd\nStopBits=1.5\n"
                     "WriteDelay=0x20\n");
  EXPECT_EQ(LoadSerialSettings(ini), (TSerialSettings{"", "57600", "8", "odd", "1.5", 32}));
  // A delay that is no number gives the default of 100, not 0.
  testing::WriteFile(ini.Path(), "[CommPortSettings]\nWriteDelay=abc\n");
  EXPECT_EQ(LoadSerialSettings(ini).WriteDelayMs, 100);
}

TEST(SerialSettings, WaitingForEachAllophoneIsOnOnlyWhenItsKeySaysSo) {
  testing::TTempFolder folder;
  TIniFile ini(folder / "tellora.ini");
  // The key is read as a number: 2 counts as on because it is not zero, while "yes" is no number
  // and leaves the default, off.
  const struct {
    const char* line;
    bool on;
  } cases[] = {{"", false},
               {"WaitForEachAllophone=1\n", true},
               {"WaitForEachAllophone=0\n", false},
               {"WaitForEachAllophone=yes\n", false},
               {"WaitForEachAllophone=2\n", true}};
  for (const auto& c : cases) {
    testing::WriteFile(ini.Path(), std::string("[CommPortSettings]\nWriteDelay=20\n") + c.line);
    EXPECT_EQ(LoadSerialSettings(ini).WaitForEachAllophone, c.on) << c.line;
  }
}

// A delay beyond what the dialog's four digits show, or below zero, is brought into 0 to 9999 ms.
TEST(SerialSettings, TheWriteDelayIsClampedWhenLoaded) {
  testing::TTempFolder folder;
  TIniFile ini(folder / "tellora.ini");
  // Both limits are kept as they are, and the extremes of 32 bits are brought to the nearer limit.
  const struct {
    const char* stored;
    std::int32_t delayMs;
  } cases[] = {{"12345", 9999}, {"0x7fffffff", 9999}, {"9999", 9999}, {"0", 0},
               {"-5", 0},       {"-2147483648", 0}};
  for (const auto& c : cases) {
    testing::WriteFile(ini.Path(),
                       std::string("[CommPortSettings]\nWriteDelay=") + c.stored + "\n");
    EXPECT_EQ(LoadSerialSettings(ini).WriteDelayMs, c.delayMs) << c.stored;
  }
}

TEST(SerialSettings, SavingWritesEveryKeyAndLoadsBackTheSame) {
  testing::TTempFolder folder;
  TIniFile ini(folder / "tellora.ini");
  testing::WriteFile(ini.Path(), "[ProgramOptions]\nEnableHardware=1\n");
  // Each field differs from its default, so a key forgotten in saving or loading would show up as
  // a difference.
  const TSerialSettings settings{"/dev/ttyUSB0", "19200", "7", "Even", "2", 250, true};
  SaveSerialSettings(ini, settings);
  EXPECT_EQ(LoadSerialSettings(ini), settings);
  const auto bytes = testing::ReadFile(ini.Path());
  // The bytes are compared too, which fixes the key names and their order and shows that the
  // section already there is kept.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "[ProgramOptions]\nEnableHardware=1\n\n[CommPortSettings]\nConnector=/dev/"
            "ttyUSB0\nBAUDRate=19200\n"
            "DataBits=7\nParity=Even\nStopBits=2\nWriteDelay=250\nWaitForEachAllophone=1\n");
}

}  // namespace
}  // namespace tellora
