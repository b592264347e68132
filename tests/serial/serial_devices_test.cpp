/*
 * Checks the device listing against a made-up folder of plain files, so the result doesn't depend
 * on the hardware of the machine.
 */
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "serial_devices.h"

namespace tellora {
namespace {

namespace fs = std::filesystem;

TEST(SerialDevicesPresentTest, UsbAdaptersThenTheirStableNames) {
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("tellora-dev-" + std::to_string(getpid()));
  fs::create_directories(root / "serial" / "by-id");
  for (const char* name : {"ttyUSB1", "ttyACM0", "ttyUSB0", "ttyS0", "tty1", "null",
                           "serial/by-id/usb-FTDI_FT232R-if00-port0"})
    std::ofstream(root / name).put('\n');
  // The order is by name, not by creation: ttyUSB1 was made first. ttyS0, tty1 and null are left
  // out.
  EXPECT_THAT(SerialDevicesPresent(root.string()),
              ::testing::ElementsAre((root / "ttyACM0").string(), (root / "ttyUSB0").string(),
                                     (root / "ttyUSB1").string(),
                                     (root / "serial/by-id/usb-FTDI_FT232R-if00-port0").string()));
  fs::remove_all(root);
  EXPECT_THAT(SerialDevicesPresent(root.string()), ::testing::IsEmpty());
}

}  // namespace
}  // namespace tellora
