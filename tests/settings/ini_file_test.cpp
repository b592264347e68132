// The options file on real files in temporary folders.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include "ini_file.h"

namespace tellora {
namespace {

class IniFileTest : public ::testing::Test {
 protected:
  QTemporaryDir folder;
  QString path = folder.filePath("tellora/tellora.ini");

  void WriteRaw(const QByteArray& text) {
    QDir().mkpath(folder.filePath("tellora"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QByteArray ReadRaw() const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QStringList FilesInFolder() const {
    return QDir(folder.filePath("tellora")).entryList(QDir::Files | QDir::Hidden);
  }
};

TEST_F(IniFileTest, MissingKeysGiveTheDefaultAndAnEmptyValueReadsEmpty) {
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("CommPortSettings", "Connector", "COM1:"), "COM1:");
  WriteRaw("[CommPortSettings]\nConnector=\nBAUDRate=19200\n");
  EXPECT_EQ(ini.ReadString("CommPortSettings", "Connector", "COM1:"), "");
  EXPECT_EQ(ini.ReadString("CommPortSettings", "BAUDRate", "9600"), "19200");
  EXPECT_EQ(ini.ReadString("CommPortSettings", "DataBits", "8"), "8");
}

TEST_F(IniFileTest, IntegersAreDecimalOrHexAndAnythingElseGivesTheDefault) {
  const struct {
    const char* stored;
    int value;
  } cases[] = {{"250", 250}, {"0x20", 32}, {"0X1f", 31}, {"-5", -5}, {"abc", 100},
               {"", 100},    {"12 3", 100}, {"0x", 100}, {"0xZZ", 100}};
  TIniFile ini(path);
  for (const auto& c : cases) {
    WriteRaw(QByteArray("[CommPortSettings]\nWriteDelay=") + c.stored + "\n");
    EXPECT_EQ(ini.ReadInteger("CommPortSettings", "WriteDelay", 100), c.value) << c.stored;
  }
  WriteRaw("[CommPortSettings]\n");
  EXPECT_EQ(ini.ReadInteger("CommPortSettings", "WriteDelay", 100), 100);
}

TEST_F(IniFileTest, AWriteCreatesFolderAndFileAndKeepsOtherSections) {
  TIniFile ini(path);
  ini.WriteStrings("ProgramOptions", {{"EnableHardware", "1"}});
  ini.WriteStrings("CommPortSettings", {{"Connector", "COM3:"}, {"BAUDRate", "4800"}});
  ini.WriteStrings("CommPortSettings", {{"BAUDRate", "19200"}});
  EXPECT_EQ(ini.ReadString("ProgramOptions", "EnableHardware", ""), "1");
  EXPECT_EQ(ini.ReadString("CommPortSettings", "Connector", ""), "COM3:");
  EXPECT_EQ(ini.ReadString("CommPortSettings", "BAUDRate", ""), "19200");
  const QByteArray text = ReadRaw();
  EXPECT_TRUE(text.contains("[CommPortSettings]")) << text.constData();
  EXPECT_TRUE(text.contains("Connector=COM3:")) << text.constData();
  EXPECT_EQ(FilesInFolder(), QStringList{"tellora.ini"});  // no temporary file left behind
  EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOther);
}

TEST_F(IniFileTest, AFileWithLinesItCannotReadIsStillSavedOver) {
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
  getrlimit(RLIMIT_FSIZE, &old);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  tight.rlim_cur = 40;
  setrlimit(RLIMIT_FSIZE, &tight);
  QString message;
  try {
    ini.WriteStrings("ProgramOptions", {{"EnableHardware", "1"}, {"Padding", QString(64, 'x')}});
  } catch (const EIniWriteError& error) {
    message = error.Message;
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(message.startsWith("Unable to write to " + path)) << message.toStdString();
  EXPECT_EQ(ReadRaw(), "[ProgramOptions]\nEnableHardware=0\n");
  EXPECT_EQ(ini.ReadString("ProgramOptions", "EnableHardware", ""), "0");
  EXPECT_EQ(FilesInFolder(), QStringList{"tellora.ini"});
}

TEST_F(IniFileTest, AFolderWhereTheFileShouldBeIsReported) {
  QDir().mkpath(path);  // a folder by the file's name
  TIniFile ini(path);
  EXPECT_THROW(ini.WriteStrings("ProgramOptions", {{"EnableHardware", "1"}}), EIniWriteError);
  QFile blocker(folder.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  TIniFile belowAFile(folder.filePath("file/tellora.ini"));
  EXPECT_THROW(belowAFile.WriteStrings("ProgramOptions", {{"EnableHardware", "1"}}),
               EIniWriteError);
}

TEST(DefaultIniPathTest, NamedFileThenXdgConfigHomeThenHome) {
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
    setenv("TELLORA_CONFIG", c.named, 1);
    setenv("XDG_CONFIG_HOME", c.xdg, 1);
    setenv("HOME", c.home, 1);
    EXPECT_EQ(DefaultIniPath(), c.path) << c.named << "|" << c.xdg;
  }
}

}  // namespace
}  // namespace tellora
