// The built tellora program, run through the shell as a user runs it: one table of cases, each
// a command line with its environment and what it must print, exit with and leave behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "pty_speech_device.h"
#include "tellora/version.h"
#include "wav_fixtures.h"

namespace tellora {
namespace {

using testing::ReadFile;
using testing::TTempFolder;

struct TRun {
  int status = -1;
  std::string out;
  std::string err;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder / "voice");
    testing::WriteVoice(folder / "voice", {22050, 1, 16}, 220);
  }
  // Runs "env ENV tellora ARGS < stdin.txt" in the test's folder.
  // With no arguments, runs script.sh instead.
  TRun Run(const std::string& env, const std::string& args, const std::string& input = "") {
    testing::WriteFile(folder / "stdin.txt", input);
    const std::string program = args.empty() ? "sh script.sh" : "'" TELLORA_BINARY "' " + args;
    const std::string command = "cd '" + folder.Path() +
                                "' && env -u TELLORA_PHONEMES TELLORA_CONFIG=none.ini " + env +
                                " " + program + " < stdin.txt > stdout.txt 2> stderr.txt";
    const int raw = std::system(command.c_str());
    TRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const auto out = ReadFile(folder / "stdout.txt"), err = ReadFile(folder / "stderr.txt");
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
  }
  // Runs a shell script in the test's folder, with $TELLORA naming the program.
  TRun Shell(const std::string& script) {
    testing::WriteFile(folder / "script.sh", script);
    return Run("TELLORA='" TELLORA_BINARY "'", "", "");
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder / name); }
  std::string Contents(const std::string& name) const {
    const auto bytes = ReadFile(folder / name);
    return {bytes.begin(), bytes.end()};
  }
  // The names in the test's folder that begin with a dot: what an unfinished file leaves.
  std::vector<std::string> Hidden() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      if (entry.path().filename().string().front() == '.')
        names.push_back(entry.path().filename().string());
    }
    return names;
  }

  TTempFolder folder;
};

TEST_F(EndToEndTest, EachCommandAsAUserRunsIt) {
  test::TPtySpeechDevice board;
  const std::string disk = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw";
  const struct {
    std::string env, args, input;
    int status;
    std::string out, errStart;
    const char* leaves;  // a file that must exist afterwards, or null
  } cases[] = {
      {"", "hex 'Hello, world'", "", 0,
       "0x1B, 0x07, 0x2D, 0x35, 0x03, 0x02, 0x04, 0x2E, 0x34, 0x2D, 0x15, 0x03, 0x02, \n", "",
       nullptr},
      {"", "hex", "%\n", 0, "0x09, 0x34, 0x37, 0x07, 0x0B, 0x0D, \n", "", nullptr},
      {"", "--version", "", 0, "tellora " TELLORA_VERSION_STRING "\n", "", nullptr},
      // The dictionary of the build: the noun "wind" as it says it.
      {"", "hex --pronounce dictionary 'the wind'", "", 0,
       "0x12, 0x13, 0x03, 0x02, 0x2E, 0x0C, 0x0B, 0x15, 0x03, 0x02, \n", "", nullptr},
      {"", "frobnicate", "", 2, "", "tellora: unknown command 'frobnicate' (see tellora --help)\n",
       nullptr},
      {"", " ", "", 2, "", "Usage: tellora COMMAND", nullptr},
      {"", "hex -f -", "%\n", 0, "0x09, 0x34, 0x37, 0x07, 0x0B, 0x0D, \n", "", nullptr},
      {"", "say -qx -f stdin.txt", "Hi\n", 0, "HH2 AY PA4 PA3\n", "", nullptr},
      {"", "wav --phonemes voice -o hi.wav hi", "", 0, "", "", "hi.wav"},
      // No voice here and none named: the build's own.
      {"", "wav -o build-voice.wav hi", "", 0, "", "", "build-voice.wav"},
      {"", "wav --phonemes missing -o x.wav hi", "", 1, "",
       "tellora: no phonemes folder at missing", nullptr},
      // Only the commands that play open the sound device (the disk driver makes its file).
      {disk, "say --phonemes voice hi", "", 0, "", "", "device.raw"},
      {"SDL_AUDIODRIVER=dummy", "test-phonemes --phonemes voice", "", 0, "", "", nullptr},
      {"SDL_AUDIODRIVER=no-such-driver", "say --phonemes voice hi", "", 1, "",
       "tellora: no audio device (", nullptr},
      {"", "send --port " + board.PortPath() + " --delay 0 ''", "", 0, "\n", "", nullptr},
      {"", "send --port /dev/tellora-no-such-port hi", "", 1, "",
       "tellora send: Could not open serial port \"/dev/tellora-no-such-port\"", nullptr},
      {"SDL_AUDIODRIVER=no-such-driver", "board --phonemes voice", "", 1, "",
       "tellora: no audio device (", nullptr},
      {"SDL_AUDIODRIVER=dummy", "board --phonemes voice --link stdin.txt", "", 1, "",
       "tellora: stdin.txt exists and is not a symbolic link", nullptr},
      // The record's place is checked before the board starts, not after its session.
      {"SDL_AUDIODRIVER=dummy", "board --phonemes voice --record no-such-folder/board.wav", "", 1,
       "", "tellora: cannot write no-such-folder/board.wav: No such file or directory\n", nullptr},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(folder / "device.raw");
    const TRun run = Run(c.env, c.args, c.input);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << c.args;
    if (c.errStart.empty()) {
      EXPECT_EQ(run.err, "") << c.args;
    }
    if (c.leaves != nullptr) {
      EXPECT_TRUE(Exists(c.leaves)) << c.args;
    }
    if (c.args.rfind("say", 0) != 0) {
      EXPECT_FALSE(Exists("device.raw")) << c.args;
    }
  }
  EXPECT_EQ(test::Values(board.Received()), std::vector<std::uint8_t>{0x01});
}

// The program started in the background in a folder, with standard output on a pipe.
class TBackground {
 public:
  TBackground(const std::string& folder, const std::vector<std::string>& args,
              const std::string& env) {
    std::vector<std::string> words{
        "/usr/bin/env", "-u", "TELLORA_PHONEMES", "TELLORA_CONFIG=none.ini", env, TELLORA_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe");
    FPid = fork();
    if (FPid == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      dup2(out[1], STDOUT_FILENO);
      const int err = open("board-stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    FOut = out[0];
  }
  ~TBackground() {
    if (FPid > 0) Stop(SIGKILL);
    close(FOut);
  }

  // The next line of its standard output, waiting up to 10 s for it.
  std::string ReadLine() {
    for (;;) {
      if (const std::size_t end = FBuffer.find('\n'); end != std::string::npos) {
        std::string line = FBuffer.substr(0, end);
        FBuffer.erase(0, end + 1);
        return line;
      }
      if (!ReadMore(10000)) return std::exchange(FBuffer, {});
    }
  }
  // Sends the signal and waits for the end; gives the exit status and what it printed after the
  // lines read.
  std::pair<int, std::string> Stop(int signal) {
    kill(FPid, signal);
    int raw = 0;
    waitpid(FPid, &raw, 0);
    FPid = -1;
    while (ReadMore(1000)) {
    }
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::exchange(FBuffer, {})};
  }

 private:
  pid_t FPid = -1;
  int FOut = -1;
  std::string FBuffer;

  bool ReadMore(int waitMs) {
    pollfd entry{FOut, POLLIN, 0};
    if (poll(&entry, 1, waitMs) <= 0) return false;
    char bytes[512];
    const ssize_t count = read(FOut, bytes, sizeof bytes);
    if (count <= 0) return false;
    FBuffer.append(bytes, static_cast<std::size_t>(count));
    return true;
  }
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// tellora send, twice, into the board: the board names what it received, and its recording is
// what tellora wav makes of the same text, followed by what followed on the line.
TEST_F(EndToEndTest, TheBoardSpeaksWhatSendSendsItAsTelloraWavSpeaksTheText) {
  const std::string link = folder / "board-port";  // a port name that is a path begins with /
  TBackground board(folder.Path(),
                    {"board", "--phonemes", "voice", "--link", link, "--record", "board.wav"},
                    "SDL_AUDIODRIVER=dummy");
  const std::string path = board.ReadLine();
  const auto err = ReadFile(folder / "board-stderr.txt");
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path << std::string(err.begin(), err.end());
  EXPECT_EQ(std::filesystem::read_symlink(link), path);
  const TRun first = Run("", "send --port " + link + " --delay 0 'Hello, world'");
  ASSERT_EQ(first.status, 0) << first.err;
  // The next sender finds the port free again, named relative to the current folder.
  const TRun second = Run("", "send --port board-port --delay 0 --codes 'HH1 AY'");
  ASSERT_EQ(second.status, 0) << second.err;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto [status, printed] = board.Stop(SIGTERM);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

  const TRun text = Run("", "wav --phonemes voice -o text.wav 'Hello, world'");
  const TRun rest = Run("", "wav --phonemes voice -o rest.wav --codes 'PA2 HH1 AY PA2'");
  ASSERT_EQ(text.status + rest.status, 0) << text.err << rest.err;
  const TRun names = Run("", "hex --names 'Hello, world'");
  EXPECT_EQ(Words(printed), Words(names.out + " PA2 HH1 AY PA2"));
  auto expected = ReadFile(folder / "text.wav");
  const auto tail = ReadFile(folder / "rest.wav");
  expected.insert(expected.end(), tail.begin() + 44, tail.end());
  const auto recorded = ReadFile(folder / "board.wav");
  ASSERT_EQ(recorded.size(), expected.size());
  EXPECT_TRUE(std::equal(recorded.begin() + 44, recorded.end(), expected.begin() + 44));
  EXPECT_TRUE(
      std::equal(recorded.begin() + 8, recorded.begin() + 40, expected.begin() + 8));  // the format
}

// Bytes sent faster than the board speaks them wait in its buffer, and those past it are not
// spoken; it says so once, and goes on taking bytes. Its link is made beside what is there, and
// nothing of the user's is taken away.
TEST_F(EndToEndTest, TheBoardSpeaksNoMoreThanItsBufferHoldsOfAFlood) {
  const std::string link = folder / "board-port";
  testing::WriteFile(folder / "board-port.tellora-board", "mine");
  TBackground board(folder.Path(), {"board", "--phonemes", "voice", "--link", link},
                    "SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(board.ReadLine().rfind("/dev/pts/", 0), 0u);
  const int port = ::open(link.c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(port, 0);
  const std::string flood(20000, '\x18');  // AA
  for (std::size_t sent = 0; sent < flood.size();) {
    const ssize_t put = ::write(port, flood.data() + sent, flood.size() - sent);
    ASSERT_GT(put, 0);
    sent += static_cast<std::size_t>(put);
  }
  ::close(port);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto [status, printed] = board.Stop(SIGTERM);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Words(printed).size(), flood.size());  // every byte taken and named
  EXPECT_NE(Contents("board-stderr.txt")
                .find("tellora board: bytes come faster than the board speaks them; those past its "
                      "buffer are not spoken\n"),
            std::string::npos)
      << Contents("board-stderr.txt");
  EXPECT_EQ(Contents("board-port.tellora-board"), "mine");
}

// The completion script, loaded by bash: each line typed so far, with what TAB offers.
TEST_F(EndToEndTest, BashCompletesCommandsOptionsVoicesAllophonesAndFiles) {
  std::filesystem::create_directory(folder / "stories");
  testing::WriteFile(folder / "story.txt", "Once.\n");
  const struct {
    const char* words;  // the last one is being completed
    const char* offered;
  } cases[] = {
      {"tellora ''", "hex say wav test-phonemes send board voices help"},
      {"tellora sa", "say"},
      {"tellora --v", "--version"},
      {"tellora help s", "say send"},
      {"tellora say --vo", "--voice --volume"},
      {"tellora wav -",
       "-h --help -o -w --output -f --file --codes -m --ssml --pronounce --words -v --voice "
       "--phonemes -s --rate --pitch -a --volume"},
      {"tellora say -v ''", "samples smooth"},
      {"tellora say --codes HH1 E", "EH EL ER1 ER2 EY"},
      {"tellora say --codes hh", "HH1 HH2"},
      {"tellora say -f sto", "stories story.txt"},
      {"tellora wav --phonemes sto", "stories"},
      {"tellora hex --format ''", ""},
      {"tellora say hello", ""},
  };
  std::string script = "source '" TELLORA_COMPLETION
                       "'\ncomplete -p tellora\n"
                       "c() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=();\n"
                       "  _tellora \"$TELLORA\" \"${COMP_WORDS[COMP_CWORD]}\"\n"
                       "  printf '%s\\n' \"${COMPREPLY[*]}\"; }\n";
  for (const auto& c : cases) script += std::string("c ") + c.words + "\n";
  testing::WriteFile(folder / "completion.sh", script);
  const TRun bash = Shell("exec bash ./completion.sh");
  ASSERT_EQ(bash.status, 0) << bash.err;
  std::istringstream lines(bash.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "complete -F _tellora tellora");
  for (const auto& c : cases) {
    std::getline(lines, line);
    std::vector<std::string> offered = Words(line), expected = Words(c.offered);
    std::sort(offered.begin(), offered.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected) << c.words;
  }
}

// hex and send load no library but the C library's: the core and (but for a sanitizer's build)
// the C++ runtime are linked in, and neither Qt nor SDL loads.
// Installed, the program finds the dictionary under share/tellora of its own prefix, started by
// its path or through PATH; where there is none, it fails in one line that names where it looked
// last.
TEST_F(EndToEndTest, TheDictionaryIsFoundBesideTheInstalledProgram) {
  if (std::filesystem::exists(TELLORA_DATA_DIR "/cmudict.txt"))
    GTEST_SKIP() << "a dictionary is installed in " TELLORA_DATA_DIR;
  std::filesystem::create_directories(folder / "prefix/bin");
  std::filesystem::copy_file(TELLORA_BINARY, folder / "prefix/bin/tellora");
  std::filesystem::permissions(folder / "prefix/bin/tellora", std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  const TRun missing = Shell("prefix/bin/tellora hex --pronounce dictionary wind");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "tellora: cannot read the pronouncing dictionary " TELLORA_DATA_DIR
                         "/cmudict.txt: cannot open it: No such file or directory\n");
  std::filesystem::create_directories(folder / "prefix/share/tellora");
  std::filesystem::copy_file(TELLORA_DICTIONARY, folder / "prefix/share/tellora/cmudict.txt");
  for (const char* command : {"prefix/bin/tellora", "PATH=\"$PWD/prefix/bin:$PATH\" tellora"}) {
    const TRun found = Shell(std::string(command) + " hex --pronounce dictionary wind");
    EXPECT_EQ(found.status, 0) << command << ": " << found.err;
    EXPECT_EQ(found.out, "0x2E, 0x0C, 0x0B, 0x15, 0x03, 0x02, \n") << command;
  }
}

TEST_F(EndToEndTest, HexAndSendLoadNeitherQtNorSdl) {
  std::vector<const char*> unwanted = {"libQt6", "libSDL2", "libsndfile", "libtellora"};
#ifdef TELLORA_STATIC_RUNTIME
  unwanted.push_back("libstdc++");
#endif
  for (const std::string args : {"hex hi", "send --port /dev/tellora-no-such-port hi"}) {
    const TRun run = Run("LD_DEBUG=files", args);
    EXPECT_NE(run.err.find("libc.so"), std::string::npos) << args;
    for (const char* library : unwanted) {
      EXPECT_EQ(run.err.find(library), std::string::npos) << args << " loads " << library;
    }
  }
  const TRun say = Run("LD_DEBUG=files SDL_AUDIODRIVER=dummy", "say --phonemes voice hi");
  EXPECT_NE(say.err.find("tellora-sdl-output.so"), std::string::npos);
  EXPECT_NE(say.err.find("libSDL2"), std::string::npos);
}

// A device or a FIFO is written straight; a link leads to the file it names, which keeps its
// permissions; standard output takes the WAV with "-o -"; a write that fails is an error.
TEST_F(EndToEndTest, EachKindOfOutputGetsTheWavAsItsKindAllows) {
  ASSERT_EQ(Run("", "wav --phonemes voice -o reference.wav 'Hello there'").status, 0);
  const std::string reference = Contents("reference.wav");
  const struct {
    const char* script;
    int status;
    const char* result;  // the file that must hold the WAV, or null
    const char* errStart;
  } cases[] = {
      {"mkfifo out.fifo; cat out.fifo > from-fifo.wav & \"$TELLORA\" wav --phonemes voice -o "
       "out.fifo 'Hello there'; "
       "s=$?; wait; test -p out.fifo || exit 9; exit $s",
       0, "from-fifo.wav", ""},
      {"echo old > real.wav; chmod 600 real.wav; ln -s real.wav link.wav; "
       "\"$TELLORA\" wav --phonemes voice -o link.wav 'Hello there' || exit; "
       "test -L link.wav && test \"$(stat -c %a real.wav)\" = 600 || exit 9",
       0, "real.wav", ""},
      {"\"$TELLORA\" wav --phonemes voice -o - 'Hello there' > piped.wav", 0, "piped.wav", ""},
      {"\"$TELLORA\" wav --phonemes voice -o - 'Hello there' | cat > through-pipe.wav", 0,
       "through-pipe.wav", ""},
      {"\"$TELLORA\" hex hi > /dev/full", 1, nullptr,
       "tellora: cannot write to standard output: No space left on device\n"},
      {"\"$TELLORA\" wav --phonemes voice -o - hi > /dev/full", 1, nullptr,
       "tellora: cannot write the speech to standard output: No space left on device\n"},
      // The file-size limit fails the command, and the file that was there stays.
      {"echo old > limited.wav; ulimit -f 8; "
       "yes 'The quick brown fox jumps over the lazy dog.' | head -n 50 | \"$TELLORA\" wav "
       "--phonemes voice -o limited.wav",
       1, nullptr, "tellora: cannot write limited.wav: File too large\n"},
  };
  for (const auto& c : cases) {
    const TRun run = Shell(c.script);
    EXPECT_EQ(run.status, c.status) << c.script << ": " << run.err;
    EXPECT_EQ(run.err, c.errStart) << c.script;
    if (c.result != nullptr) {
      EXPECT_EQ(Contents(c.result), reference) << c.script;
    }
    EXPECT_EQ(Hidden(), std::vector<std::string>{}) << c.script;
  }
  EXPECT_EQ(Contents("limited.wav"), "old\n");
}

// A render stopped by a signal leaves no temporary file, and the file it would have replaced.
TEST_F(EndToEndTest, ARenderStoppedByASignalLeavesNothingBehind) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    testing::WriteFile(folder / "out.wav", "old");
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    std::vector<std::string> args{TELLORA_BINARY,   "wav", "--phonemes",
                                  folder / "voice", "-o",  folder / "out.wav"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    const std::string text = "Hello there, this is a render in progress.\n";
    ASSERT_EQ(::write(input[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // The command renders what it has read and waits for more, with its temporary file open.
    for (int wait = 0; wait < 1000 && Hidden().empty(); ++wait) ::usleep(10000);
    EXPECT_EQ(Hidden().size(), 1u) << signal;
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(input[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": " << status;
    EXPECT_EQ(Hidden(), std::vector<std::string>{}) << signal;
    EXPECT_EQ(Contents("out.wav"), "old") << signal;
  }
}

// wav -o writes where the shell's > would write, and nowhere else: a file the user may not write
// is refused though the folder would let its name be taken, and a file of two hard links keeps
// both. Run as an ordinary user (nobody, when the tests run as root).
TEST_F(EndToEndTest, WavReplacesOnlyAFileTheUserMayWriteAndKeepsItsLinks) {
  const bool root = ::geteuid() == 0;
  const std::string user = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
  if (root && Shell(user + "\"$TELLORA\" --version").status != 0)
    GTEST_SKIP() << "the user nobody cannot run the build where it lies";
  const struct {
    const char* setup;  // run as the tests' user
    bool others;        // needs a file of another user: root only
    int status;
    const char* err;
  } cases[] = {
      {"echo old > out.wav; chmod 444 out.wav", false, 1,
       "tellora: cannot write out.wav: Permission denied\n"},
      {"echo old > out.wav; chmod 644 out.wav", true, 1,
       "tellora: cannot write out.wav: Permission denied\n"},
      {"echo old > out.wav; chmod 666 out.wav; ln out.wav other-name.wav", false, 0, ""},
  };
  for (const auto& c : cases) {
    if (c.others && !root) continue;  // an ordinary user has no file of another to try
    std::filesystem::remove(folder / "other-name.wav");
    std::filesystem::remove(folder / "out.wav");
    ASSERT_EQ(Shell(c.setup).status, 0) << c.setup;
    const TRun run = Shell(user + "\"$TELLORA\" wav --voice smooth -o out.wav 'Hello there'");
    EXPECT_EQ(run.status, c.status) << c.setup << ": " << run.err;
    EXPECT_EQ(run.err, c.err) << c.setup;
    EXPECT_EQ(Hidden(), std::vector<std::string>{}) << c.setup;
    if (c.status != 0) {
      EXPECT_TRUE(Contents("out.wav") == "old\n") << c.setup;
    } else {
      EXPECT_EQ(Contents("out.wav").substr(0, 4), "RIFF") << c.setup;
      EXPECT_TRUE(Contents("other-name.wav") == Contents("out.wav")) << c.setup;
    }
  }
}

// Standard input that cannot be read fails the command with one line, as any other failure:
// the file that wav would have replaced stays, and no temporary file is left.
TEST_F(EndToEndTest, StandardInputThatCannotBeReadFailsTheCommandAndKeepsTheFile) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"$TELLORA hex < .", "Is a directory"},
      {"$TELLORA hex <&-", "Bad file descriptor"},
      {"$TELLORA wav --phonemes voice -o out.wav < .", "Is a directory"},
      {"$TELLORA wav --voice smooth -o out.wav - <&-", "Bad file descriptor"},
      // A file named with -f, which opens but cannot be read.
      {"$TELLORA wav --voice smooth -o out.wav -f /proc/self/mem", "Input/output error"},
  };
  for (const auto& c : cases) {
    testing::WriteFile(folder / "out.wav", "old");
    const TRun run = Shell(c.script);
    EXPECT_EQ(run.status, 1) << c.script;
    const std::string source = std::string(c.script).find("-f ") == std::string::npos
                                   ? "standard input"
                                   : "/proc/self/mem";
    EXPECT_EQ(run.err, "tellora: cannot read " + source + ": " + c.error + "\n") << c.script;
    EXPECT_EQ(Contents("out.wav"), "old") << c.script;
    EXPECT_EQ(Hidden(), std::vector<std::string>{}) << c.script;
  }

  // A terminal that hangs up while wav reads it.
  testing::WriteFile(folder / "out.wav", "old");
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const int err = ::open((folder / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, terminal, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, master);
  std::vector<std::string> args{TELLORA_BINARY,   "wav", "--phonemes",
                                folder / "voice", "-o",  folder / "out.wav"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(terminal);
  ::close(err);
  const std::string line = "Hello there, this is a render in progress.\n";
  ASSERT_EQ(::write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  for (int wait = 0; wait < 1000 && Hidden().empty(); ++wait) ::usleep(10000);
  EXPECT_EQ(Hidden().size(), 1u);
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(
      Contents("stderr.txt").find("tellora: cannot read standard input: Input/output error\n"),
      std::string::npos)
      << Contents("stderr.txt");
  EXPECT_EQ(Contents("out.wav"), "old");
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tellora
