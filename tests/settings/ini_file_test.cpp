// The options file on real files in temporary folders.
#include "ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "wav_fixtures.h"

namespace tellora {
namespace {

namespace fs = std::filesystem;

// Each test has a temporary folder of its own. The subfolder tellora does not exist at first, so a
// test can start with neither file nor folder; WriteRaw creates both without going through
// TIniFile.
class IniFileTest : public ::testing::Test {
 protected:
  // Must be declared before path, whose initializer uses it.
  testing::TTempFolder folder;
  std::string path = folder / "tellora/tellora.ini";

  void WriteRaw(const std::string& text) {
    fs::create_directories(folder / "tellora");
    testing::WriteFile(path, text);
  }
  // The marker tells a missing file from an empty one.
  std::string ReadRaw() const {
    if (!fs::exists(path)) return "<missing>";
    const auto bytes = testing::ReadFile(path);
    return {bytes.begin(), bytes.end()};
  }
  // Used to find temporary files left by a save. A directory iterator gives no fixed order, so
  // compare the result directly only where a single name is expected.
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "tellora"))
      names.push_back(entry.path().filename());
    return names;
  }
};

TEST_F(IniFileTest, MissingKeysGiveTheDefaultAndAnEmptyValueReadsEmpty) {
  // Made before the file exists and used again after WriteRaw: a read must see the file as it is
  // now, not as it was at construction.
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("CommPortSettings", "Connector", "COM1:"), "COM1:");
  WriteRaw("[CommPortSettings]\nConnector=\nBAUDRate=19200\n");
  EXPECT_EQ(ini.ReadString("CommPortSettings", "Connector", "COM1:"), "");
  EXPECT_EQ(ini.ReadString("CommPortSettings", "BAUDRate", "9600"), "19200");
  EXPECT_EQ(ini.ReadString("CommPortSettings", "DataBits", "8"), "8");
  EXPECT_EQ(ini.ReadString("OtherSection", "BAUDRate", "none"), "none");
}

// What Qt wrote for the values and keys of the options file, and the forms hand-edited files take.
TEST_F(IniFileTest, ReadsEveryValueAsQtsIniFormatWroteIt) {
  // The stored text has its backslashes doubled once more for C++: "\\x1f" is the four characters
  // \x1f in the file, and comes back as the single byte 0x1F.
  const struct {
    const char* stored;
    const char* value;
  } cases[] = {
      {"COM3:", "COM3:"},
      {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
       "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
      {"\"a, b\"", "a, b"},  // quoted for the comma
      {"\"x=y;z\"", "x=y;z"},
      {"\" padded \"", " padded "},  // quoted for its blanks
      {"back\\\\slash \\\"quote\\\"", "back\\slash \"quote\""},
      {"tab\\there\\nline", "tab\there\nline"},
      {"\\x1f\\x7f", "\x1f\x7f"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 as it stands
      {"@@at", "@at"},                 // a text beginning with @
      {"@String(odd)", "odd"},
      {"  9600   ", "9600"},
      {"9600 ; bits per second", "9600"},  // a comment after the value
      {"", ""},
  };
  for (const auto& c : cases) {
    WriteRaw(std::string("[CommPortSettings]\nConnector=") + c.stored + "\n");
    EXPECT_EQ(TIniFile(path).ReadString("CommPortSettings", "Connector", "<missing>"), c.value)
        << c.stored;
  }
  // One file with many oddities: a byte order mark, CR LF line ends, both comment signs, blanks
  // around the equals sign, and two lines that are neither key nor section. %50 is the hex code of
  // P, so the heading names CommPortSettings.
  WriteRaw(
      "\xEF\xBB\xBF; a comment\r\n# another\r\n[Comm%50ortSettings]\r\nConnector = COM2:\r\n"
      "Connector=COM4:\r\nnot a key line\r\n[\r\n");
  EXPECT_EQ(TIniFile(path).ReadString("CommPortSettings", "Connector", ""),
            "COM4:");  // the last one
}

TEST_F(IniFileTest, ValuesWrittenReadBackTheSame) {
  TIniFile ini(path);
  // A hex digit right after a control character must not join its escape (\x06, not \x0 6).
  const std::string nulThenDigit(
      "\0"
      "6",
      2),
      unitThenLetter(
          "\x1f"
          "a");
  // The values go to the same key one after another, so each write also has to replace the one
  // before. The NUL string was built with its length, 2, as it would otherwise end at its first
  // character.
  for (const std::string& value :
       {std::string("plain"), std::string("a, b"), std::string(" blank "),
        std::string("semi;colon"), std::string("@home"), std::string("back\\slash"),
        std::string("\"quoted\""), std::string("tab\tand\nline"), std::string("caf\xC3\xA9"),
        std::string(""), nulThenDigit, unitThenLetter}) {
    ini.WriteStrings("CommPortSettings", {{"Connector", value}});
    EXPECT_EQ(ini.ReadString("CommPortSettings", "Connector", "<missing>"), value) << value;
  }
  // Reading back only shows that writer and reader agree with each other; these two lines fix the
  // stored form itself.
  EXPECT_EQ(EscapeIniValue("a, b"), "\"a, b\"");  // as Qt writes it
  EXPECT_EQ(EscapeIniValue("@home"), "@@home");
}

TEST_F(IniFileTest, IntegersAreDecimalOrHexAndAnythingElseGivesTheDefault) {
  // A number has to fill the whole value: "12 3" and a bare "0x" give the default of 100, and so
  // does 99999999999, which does not fit an int.
  const struct {
    const char* stored;
    int value;
  } cases[] = {{"250", 250}, {"0x20", 32},  {"0X1f", 31},        {"-5", -5},
               {"+7", 7},    {"abc", 100},  {"", 100},           {"12 3", 100},
               {"0x", 100},  {"0xZZ", 100}, {"99999999999", 100}};
  TIniFile ini(path);
  for (const auto& c : cases) {
    WriteRaw(std::string("[CommPortSettings]\nWriteDelay=") + c.stored + "\n");
    EXPECT_EQ(ini.ReadInteger("CommPortSettings", "WriteDelay", 100), c.value) << c.stored;
  }
  WriteRaw("[CommPortSettings]\n");
  EXPECT_EQ(ini.ReadInteger("CommPortSettings", "WriteDelay", 100), 100);
}

TEST_F(IniFileTest, AWriteCreatesFolderAndFileAndKeepsEverythingElse) {
  TIniFile ini(path);
  ini.WriteStrings("ProgramOptions", {{"EnableHardware", "1"}});
  ini.WriteStrings("CommPortSettings", {{"Connector", "COM3:"}, {"BAUDRate", "4800"}});
  // Only BAUDRate is passed, so Connector must survive, and the new rate takes the place of the
  // old line instead of being added below it.
  ini.WriteStrings("CommPortSettings", {{"BAUDRate", "19200"}});
  EXPECT_EQ(ReadRaw(),
            "[ProgramOptions]\nEnableHardware=1\n\n[CommPortSettings]\nConnector=COM3:\nBAUDRate="
            "19200\n");
  EXPECT_EQ(FilesInFolder(),
            std::vector<std::string>{"tellora.ini"});  // no temporary file left behind
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // A newly created file can be read by other users; the 0600 case below shows that this is not
  // forced on a file that exists.
  EXPECT_TRUE(info.st_mode & S_IROTH);

  // Comments, other sections and keys stay where they were; a file's permissions stay too.
  WriteRaw("; mine\n[CommPortSettings]\nConnector=COM1:\nMine=1\n\n[Other]\nKey=value\n");
  ::chmod(path.c_str(), 0600);
  // Connector is replaced where it stands. Parity is new and goes after the last key of its
  // section, before the blank line that leads to the next one.
  ini.WriteStrings("CommPortSettings", {{"Connector", "COM2:"}, {"Parity", "Odd"}});
  EXPECT_EQ(
      ReadRaw(),
      "; mine\n[CommPortSettings]\nConnector=COM2:\nMine=1\nParity=Odd\n\n[Other]\nKey=value\n");
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask leaves out the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(IniFileTest, AFileWithLinesItCannotReadIsStillSavedOver) {
  // The first text has a byte order mark and CR LF ends, the second a heading that is never
  // closed. Only the saved key is checked, not what becomes of the old lines.
  for (const char* old : {"\xEF\xBB\xBF[ProgramOptions]\r\nEnableHardware=0\r\n", "[\n"}) {
    WriteRaw(old);
    TIniFile ini(path);
    ini.WriteStrings("ProgramOptions", {{"EnableHardware", "1"}});
    EXPECT_EQ(ini.ReadString("ProgramOptions", "EnableHardware", ""), "1") << old;
  }
}

TEST_F(IniFileTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays) {
  WriteRaw("[ProgramOptions]\nEnableHardware=0\n");
  TIniFile ini(path);
  // Tests may run as root, whom permissions do not stop; a file-size limit stops everyone.
  rlimit old{};
  // The limit holds for the whole process, so the old one is kept to be put back.
  getrlimit(RLIMIT_FSIZE, &old);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write fails with an error that can be reported.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  // The old file is 34 bytes and fits. The new text would be 107, as the padding line alone adds
  // 73, so the write fails partway.
  tight.rlim_cur = 40;
  setrlimit(RLIMIT_FSIZE, &tight);
  std::string message;
  try {
    ini.WriteStrings("ProgramOptions",
                     {{"EnableHardware", "1"}, {"Padding", std::string(64, 'x')}});
  } catch (const EIniWriteError& error) {
    message = error.what();
  }
  // Limit and handler are restored before the checks, so that these and later tests can write
  // files normally.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  // rfind from position 0 tests for a prefix; the system's reason after the colon is left open.
  EXPECT_EQ(message.rfind("Unable to write to " + path + ": ", 0), 0u) << message;
  EXPECT_EQ(ReadRaw(), "[ProgramOptions]\nEnableHardware=0\n");
  EXPECT_EQ(ini.ReadString("ProgramOptions", "EnableHardware", ""), "0");
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"tellora.ini"});
}

// A UTF-16 file (Notepad's "Unicode") is read as none, and says why, and is not saved over.
TEST_F(IniFileTest, AUtf16FileIsRefusedWithItsReasonAndKept) {
  // The lengths are given because the texts contain NUL bytes. The first is little-endian, the
  // second big-endian, each with its byte order mark.
  for (const std::string& old :
       {std::string("\xFF\xFE[\0P\0]\0\r\0\n\0", 12), std::string("\xFE\xFF\0[\0P\0]", 8)}) {
    WriteRaw(old);
    TIniFile ini(path);
    EXPECT_EQ(ini.Refusal(), "it is UTF-16 text; the options file is read as UTF-8");
    EXPECT_EQ(ini.ReadString("P", "Key", "default"), "default");
    EXPECT_THROW(ini.WriteStrings("P", {{"Key", "1"}}), EIniWriteError);
    EXPECT_EQ(ReadRaw(), old);
  }
}

TEST_F(IniFileTest, AFolderWhereTheFileShouldBeIsReported) {
  fs::create_directories(path);  // a folder by the file's name
  TIniFile ini(path);
  EXPECT_THROW(ini.WriteStrings("ProgramOptions", {{"EnableHardware", "1"}}), EIniWriteError);
  // Here the parent is a plain file, so the folder for the options file cannot be created.
  testing::WriteFile(folder / "file", "");
  TIniFile belowAFile(folder / "file/tellora.ini");
  EXPECT_THROW(belowAFile.WriteStrings("ProgramOptions", {{"EnableHardware", "1"}}),
               EIniWriteError);
}

TEST(DefaultIniPathTest, NamedFileThenXdgConfigHomeThenHome) {
  // An empty variable counts as not set, and a relative XDG_CONFIG_HOME is passed over in favour
  // of HOME.
  const struct {
    const char* named;
    const char* xdg;
    const char* home;
    const char* path;
  } cases[] = {
      {"/etc/t.ini", "/x", "/h", "/etc/t.ini"},
      {"", "/x", "/h", "/x/tellora/tellora.ini"},
      {"", "", "/h", "/h/.config/tellora/tellora.ini"},
      {"", "relative", "/h", "/h/.config/tellora/tellora.ini"},
  };
  for (const auto& c : cases) {
    // The last argument, 1, overwrites a value already there, so the user's own environment does
    // not decide the result.
    setenv("TELLORA_CONFIG", c.named, 1);
    setenv("XDG_CONFIG_HOME", c.xdg, 1);
    setenv("HOME", c.home, 1);
    EXPECT_EQ(DefaultIniPath(), c.path) << c.named << "|" << c.xdg;
  }
}

}  // namespace
}  // namespace tellora
