// tellora board: a speech board on a pseudo-terminal, for trying tellora send and the window's
// Hardware button without hardware. Each byte received is an allophone address (bits 0 to 5),
// spoken whole and back to back, as a board that waits for the chip's load request speaks it.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "commands.h"
#include "tellora/allophones.hpp"
#include "tellora/render.hpp"
#include "virtual_board.h"

namespace tellora::cli {

namespace {

constexpr std::uint8_t kAddressBits = 0x3F;
// A board speaks one allophone at a time: bytes that come faster wait, at most this many, as in
// a board's buffer; those past it are not spoken.
constexpr std::size_t kMostWaitingCodes = 4096;
// The record holds at most this many allophones, some 30 hours of speech: a WAV file holds no
// more.
constexpr std::size_t kMostRecordedCodes = 1'000'000;

struct TBoardOptions {
  std::string link;
  std::string record;
  TVoiceOptions voice;
};

// Ctrl-C, kill and a closed terminal end the board: their signals are read from a descriptor
// while it runs, so that it ends in order, and handled as before once it has ended. The board's
// normal end is such a signal: it is taken, and the command exits with its own status.
class TStopSignals {
 public:
  TStopSignals() {
    sigemptyset(&FSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&FSignals, signal);
    pthread_sigmask(SIG_BLOCK, &FSignals, &FBefore);
    FFd = signalfd(-1, &FSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (FFd == -1) {
      const int error = errno;
      pthread_sigmask(SIG_SETMASK, &FBefore, nullptr);
      throw std::system_error(error, std::generic_category(), "cannot wait for signals");
    }
  }
  ~TStopSignals() {
    signalfd_siginfo taken;
    while (read(FFd, &taken, sizeof taken) == sizeof taken) {
    }
    close(FFd);
    pthread_sigmask(SIG_SETMASK, &FBefore, nullptr);
  }
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

  int Fd() const { return FFd; }

 private:
  sigset_t FSignals{};
  sigset_t FBefore{};
  int FFd = -1;
};

// Speaks allophones in the order they come, each whole, on a thread of its own, so that the
// board goes on taking bytes while it speaks; the output's queue keeps them back to back.
class TSpeaker {
 public:
  TSpeaker(const Voice& voice, AudioOutput& output)
      : FVoice(voice), FOutput(output), FThread([this] { Speak(); }) {}
  // Silences the output at once.
  ~TSpeaker() {
    {
      std::lock_guard lock(FLock);
      FStopping = true;
    }
    FOutput.Stop();
    FWaiting.notify_one();
    FThread.join();
  }
  TSpeaker(const TSpeaker&) = delete;
  TSpeaker& operator=(const TSpeaker&) = delete;

  // False when the code does not fit in the board's buffer and is not spoken.
  bool Add(const Code& code) {
    {
      std::lock_guard lock(FLock);
      if (FCodes.size() >= kMostWaitingCodes) return false;
      FCodes.push_back(code);
    }
    FWaiting.notify_one();
    return true;
  }

 private:
  const Voice& FVoice;
  AudioOutput& FOutput;
  std::mutex FLock;
  std::condition_variable FWaiting;
  std::deque<Code> FCodes;
  bool FStopping = false;
  std::thread FThread;

  void Speak() {
    for (;;) {
      Code code;
      {
        std::unique_lock lock(FLock);
        FWaiting.wait(lock, [this] { return FStopping || !FCodes.empty(); });
        if (FStopping) return;
        code = FCodes.front();
        FCodes.pop_front();
      }
      try {
        RenderTo(FVoice, std::span(&code, 1), [this](std::span<const std::int16_t> samples) {
          FOutput.Write(samples);
          return true;
        });
      } catch (const AudioOutputError&) {
        return;  // the device went away: the board goes on taking bytes, silently
      }
    }
  }
};

// The sound output, or none when there is no device: then the board only records, or fails the
// command when it has nothing to record into.
std::unique_ptr<AudioOutput> OpenBoardOutput(const Voice& voice, const TBoardOptions& options,
                                             TCommandRun& run) {
  try {
    std::unique_ptr<AudioOutput> output = run.io.openSoundOutput();
    output->Open(voice.Format());
    return output;
  } catch (const AudioOutputError& error) {
    if (options.record.empty()) {
      run.Fail(std::string("no audio device (") + error.what() +
               "); to keep what the board speaks in a file, give --record FILE");
      return nullptr;
    }
    run.io.err << "tellora board: no audio device (" << error.what() << "); recording only\n";
    return nullptr;
  }
}

// Each allophone's name as it comes, a line to each burst of bytes.
class TNamePrinter {
 public:
  explicit TNamePrinter(std::ostream& out) : FOut(out) {}
  void Print(const Code& code) {
    FOut << (FLineStarted ? " " : "") << Allophone(code.allophone).name;
    FLineStarted = true;
  }
  void EndLine() {
    if (FLineStarted) FOut << std::endl;
    FLineStarted = false;
  }

 private:
  std::ostream& FOut;
  bool FLineStarted = false;
};

// Why the record could not be written at the end, found before the board starts, so that no
// session is spoken in vain; empty when it can.
std::string RecordProblem(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
  std::error_code ec;
  const auto refusal = [] { return std::strerror(errno); };
  if (!fs::is_directory(folder, ec))
    return std::strerror(fs::exists(folder, ec) ? ENOTDIR : ENOENT);
  if (fs::is_directory(path, ec)) return std::strerror(EISDIR);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return refusal();
  if (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0) return refusal();
  return {};
}

// Takes bytes until a signal ends it, then writes the record.
void RunBoard(const TBoardOptions& options, const Voice& voice, TCommandRun& run) {
  if (!options.record.empty()) {
    if (const std::string problem = RecordProblem(options.record); !problem.empty()) {
      run.Fail("cannot write " + options.record + ": " + problem);
      return;
    }
  }
  // Before the sound output starts threads of its own, which take the signals' blocking along.
  const TStopSignals stop;
  const std::unique_ptr<AudioOutput> output = OpenBoardOutput(voice, options, run);
  if (run.status != 0) return;
  TVirtualBoard board(options.link);
  run.io.out << board.Path() << std::endl;
  run.io.err << "tellora board: speaking what is sent to "
             << (options.link.empty() ? board.Path() : options.link) << "; Ctrl-C ends\n";
  std::vector<Code> received;
  TNamePrinter names(run.io.out);
  bool overrun = false;
  {
    std::optional<TSpeaker> speaker;
    if (output) speaker.emplace(voice, *output);
    const auto receive = [&](std::span<const std::uint8_t> bytes) {
      for (const std::uint8_t byte : bytes) {
        const Code code{static_cast<std::uint8_t>(byte & kAddressBits)};
        names.Print(code);
        if (!options.record.empty() && received.size() < kMostRecordedCodes)
          received.push_back(code);
        if (speaker && !speaker->Add(code) && !std::exchange(overrun, true))
          run.io.err << "tellora board: bytes come faster than the board speaks them; those "
                        "past its buffer are not spoken\n";
      }
      run.io.out.flush();
    };
    board.Run(stop.Fd(), receive, [&] { names.EndLine(); });
  }
  names.EndLine();
  if (options.record.empty()) return;
  if (received.size() == kMostRecordedCodes)
    run.io.err << "tellora board: the record holds the first " << kMostRecordedCodes
               << " allophones, as many as a WAV file takes\n";
  if (const std::error_code ec = WriteWavFile(options.record, voice, received))
    run.Fail("cannot write " + options.record + ": " + ec.message());
}

}  // namespace

void AddBoardCommand(CLI::App& app, TCommandRun& run) {
  auto options = std::make_shared<TBoardOptions>();
  CLI::App* board = AddCommand(
      app, run, "board",
      "Act as a serial speech board on a pseudo-terminal: print its path, then speak each byte "
      "sent to it as an allophone (bits 0 to 5), until Ctrl-C",
      [options](CLI::App& command) {
        command
            .add_option("--link", options->link, "Also make PATH a symbolic link to the terminal")
            ->type_name("PATH");
        command
            .add_option("--record", options->record,
                        "When the board ends, write every allophone it received, back to back, to "
                        "this WAV file")
            ->type_name("FILE");
        AddVoiceOptions(command, options->voice);
      });
  board->callback([options, &run] {
    const auto voice = LoadVoice(options->voice, run);
    if (!voice) return;
    try {
      RunBoard(*options, *voice, run);
    } catch (const std::exception& error) {
      run.Fail(error.what());
    }
  });
}

}  // namespace tellora::cli
