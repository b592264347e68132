// Reading a regular file of bounded size: anything else in its place is refused at once, and
// said why.
#include "files/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "wav_fixtures.h"

namespace tellora {
namespace {

using testing::TTempFolder;
using testing::WriteFile;

TEST(ReadRegularFile, GivesTheBytesOfAFileWithinTheLimit) {
  TTempFolder folder;
  // The length has to be given, since a string made from the bare literal would end at the zero
  // byte. Three bytes under a limit of 3, and none under a limit of 0, show that the limit itself
  // is still allowed.
  WriteFile(folder / "small", std::string("a\0b", 3));
  EXPECT_EQ(ReadRegularFile(folder / "small", 3), std::string("a\0b", 3));
  WriteFile(folder / "empty", "");
  EXPECT_EQ(ReadRegularFile(folder / "empty", 0), "");
}

// A FIFO without a writer would hang an ordinary read, and /dev/zero would never end.
TEST(ReadRegularFile, RefusesAtOnceWhatIsNoRegularFileOrTooLarge) {
  TTempFolder folder;
  const struct {
    const char* name;
    std::function<std::string(const std::string&)> make;  // gives the path to read
    const char* reason;
    std::errc code;
  } cases[] = {
      {"missing", [](const std::string& p) { return p; },
       "cannot open it: No such file or directory", std::errc::no_such_file_or_directory},
      {"folder",
       [](const std::string& p) {
         std::filesystem::create_directory(p);
         return p;
       },
       "it is a folder, not a regular file", std::errc::invalid_argument},
      {"fifo",
       [](const std::string& p) {
         ::mkfifo(p.c_str(), 0600);
         return p;
       },
       "it is a FIFO, not a regular file", std::errc::invalid_argument},
      {"zero", [](const std::string&) { return std::string("/dev/zero"); },
       "it is a character device, not a regular file", std::errc::invalid_argument},
      {"loop",
       [](const std::string& p) {
         std::filesystem::create_symlink(p, p);
         return p;
       },
       "cannot open it: Too many levels of symbolic links",
       std::errc::too_many_symbolic_link_levels},
      {"large",
       [](const std::string& p) {
         WriteFile(p, std::string(2049, 'x'));
         return p;
       },
       "it is larger than 2 KiB, too large to be read", std::errc::file_too_large},
  };
  for (const auto& c : cases) {
    const std::string path = c.make(folder / c.name);
    try {
      ReadRegularFile(path, 2048);
      ADD_FAILURE() << c.name << " was read";
    } catch (const EFileRefused& refused) {
      EXPECT_STREQ(refused.what(), c.reason) << c.name;
      EXPECT_EQ(refused.Code(), std::make_error_code(c.code)) << c.name;
    }
  }
}

}  // namespace
}  // namespace tellora
