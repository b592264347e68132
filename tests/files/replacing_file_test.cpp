// The atomic file writer on real files: what it keeps of a replaced file, where it writes, and
// that nothing of an unfinished file outlives a failure or a signal.
#include "files/replacing_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "wav_fixtures.h"

namespace tellora {
namespace {

namespace fs = std::filesystem;
using testing::TTempFolder;
using testing::WriteFile;

std::string Contents(const std::string& path) {
  const auto bytes = testing::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::error_code Write(const std::string& path, const std::string& text) {
  std::error_code ec;
  TReplacingFile file(path, ec);
  if (ec) return ec;
  if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size())
    return {errno, std::generic_category()};
  return file.Commit();
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  // The mask drops the file type and keeps the permission bits along with set-user-ID,
  // set-group-ID and sticky. stat follows links, so for a link this is the mode of the file it
  // names.
  return info.st_mode & 07777;
}

TEST(ReplacingFile, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
  TTempFolder folder;
  // Modes the owner may write: a read-only file is refused, except to root (end_to_end_test).
  for (const mode_t mode : {0600, 0640, 0664, 0755}) {
    const std::string path = folder / ("kept" + std::to_string(mode));
    WriteFile(path, "old");
    ::chmod(path.c_str(), mode);
    ASSERT_FALSE(Write(path, "new"));
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
  }
  const mode_t umask = ::umask(027);
  ASSERT_FALSE(Write(folder / "fresh", "new"));
  ::umask(umask);
  EXPECT_EQ(ModeOf(folder / "fresh"), 0640u);
}

TEST(ReplacingFile, AReplacedFileKeepsItsOwnerWhereTheSystemAllows) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  TTempFolder folder;
  WriteFile(folder / "owned", "old");
  // chown takes plain numbers, so no user or group with these IDs has to exist.
  ASSERT_EQ(::chown((folder / "owned").c_str(), 4321, 4322), 0);
  ASSERT_FALSE(Write(folder / "owned", "new"));
  struct stat info {};
  ::stat((folder / "owned").c_str(), &info);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 4322u);
}

TEST(ReplacingFile, ALinkIsFollowedAndTheFileItNamesReplaced) {
  TTempFolder folder;
  fs::create_directory(folder / "real");
  WriteFile(folder / "real/target", "old");
  fs::create_symlink("real/target", folder / "relative");
  fs::create_symlink(folder / "relative", folder / "chain");
  fs::create_symlink("real/later", folder / "dangling");
  for (const char* link : {"relative", "chain"}) {
    ASSERT_FALSE(Write(folder / link, link)) << link;
    EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
    EXPECT_EQ(Contents(folder / "real/target"), link);
  }
  ASSERT_FALSE(Write(folder / "dangling", "made"));
  EXPECT_TRUE(fs::is_symlink(folder / "dangling"));
  EXPECT_EQ(Contents(folder / "real/later"), "made");
  EXPECT_EQ(Names(folder / "real"), (std::vector<std::string>{"later", "target"}));

  fs::create_symlink("loop", folder / "loop");
  EXPECT_EQ(Write(folder / "loop", "x"),
            std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

// A FIFO cannot be replaced; it is written straight, and cannot seek.
TEST(ReplacingFile, AFifoIsWrittenStraightAndStaysAFifo) {
  TTempFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs a
  // thread of its own, started before the writer.
  std::thread reader([&] { received = Contents(fifo); });
  {
    // The writer lives in an inner scope so that it is gone before the join. The reader sees the
    // end of the file only once no writer has the FIFO open.
    std::error_code ec;
    TReplacingFile file(fifo, ec);
    ASSERT_FALSE(ec);
    EXPECT_FALSE(file.Seekable());
    std::fputs("through the fifo", file.Stream());
    EXPECT_FALSE(file.Commit());
  }
  reader.join();
  EXPECT_EQ(received, "through the fifo");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"fifo"});
}

TEST(ReplacingFile, AFileNotCommittedLeavesTheTargetAsItWasAndNoTemporaryFile) {
  TTempFolder folder;
  WriteFile(folder / "target", "old");
  {
    std::error_code ec;
    TReplacingFile file(folder / "target", ec);
    ASSERT_FALSE(ec);
    EXPECT_TRUE(file.Seekable());
    std::fputs("half", file.Stream());
    EXPECT_EQ(Names(folder.Path()).size(), 2u);  // the target and the temporary file
  }
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"target"});
  EXPECT_EQ(Contents(folder / "target"), "old");
  EXPECT_EQ(Write(folder / "no/such/folder", "x"),
            std::make_error_code(std::errc::no_such_file_or_directory));
}

// Runs the program unfinished_file (a fresh process, with no handler of the writer's yet) on
// target; gives its raw wait status.
int RunUnfinished(const std::string& target, const std::string& stop, const std::string& handling) {
  // argv holds pointers into these strings, so the list must be complete before the pointers are
  // taken and must live until the spawn. The first entry doubles as the program to run.
  std::vector<std::string> args{TELLORA_UNFINISHED_FILE, target, stop, handling};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn returns its error instead of setting errno. After a failure there is no child to
  // wait for, so -1 is given in place of a wait status.
  if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(ReplacingFile, SignalsThatEndTheProgramRemoveTheTemporaryFileAndKeepTheTarget) {
  const struct {
    const char* stop;
    int signal;
  } cases[] = {
      {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"size-limit", SIGXFSZ}};
  for (const auto& c : cases) {
    TTempFolder folder;
    WriteFile(folder / "target", "old");
    const int status = RunUnfinished(folder / "target", c.stop, "default");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
        << c.stop << ": status " << status;
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"target"}) << c.stop;
    EXPECT_EQ(Contents(folder / "target"), "old") << c.stop;
  }
}

// A program's own handler, there before the first file, is still called after the removal; a
// signal the program ignores stays ignored.
TEST(ReplacingFile, AHandlerThatWasThereIsCalledAndAnIgnoredSignalStaysIgnored) {
  TTempFolder folder;
  WriteFile(folder / "target", "old");
  // The order matters: SIGHUP comes first, and had it not stayed ignored, it would have ended the
  // child before SIGTERM. Exit status 42, set by the child's own SIGTERM handler, thus proves both
  // halves of the test.
  const int status = RunUnfinished(folder / "target", "SIGHUP,SIGTERM", "own");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << status;
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"target"});
  EXPECT_EQ(Contents(folder / "target"), "old");
}

}  // namespace
}  // namespace tellora
