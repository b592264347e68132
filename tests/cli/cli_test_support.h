#pragma once
// Runs the tellora command in-process on strings for its streams, with a recording sound output.

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "commands.h"
#include "recording_output.h"

namespace tellora::test {

struct TCommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

class TCommand {
 public:
  testing::TRecordingOutput output;
  int outputsOpened = 0;
  // Set to make the sound output fail to open, as without a sound device.
  std::string noSoundBecause;
  // Set to make standard output a full disk, or standard input a terminal.
  bool outputFull = false;
  bool inputIsTerminal = false;

  // Runs "tellora ARGS" with input on its standard input.
  TCommandResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    TFullDisk full;
    std::ostream fullOut(&full);
    cli::TCommandIo io{in,      outputFull ? fullOut : out,
                       err,     [this] { return OpenOutput(); },
                       nullptr, inputIsTerminal};
    std::vector<const char*> argv{"tellora"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    TCommandResult result;
    result.status = cli::RunTellora(static_cast<int>(argv.size()), argv.data(), io);
    result.out = out.str();
    result.err = err.str();
    return result;
  }

 private:
  // Takes nothing, as a full disk.
  class TFullDisk final : public std::streambuf {
   protected:
    int_type overflow(int_type) override {
      errno = ENOSPC;
      return traits_type::eof();
    }
    std::streamsize xsputn(const char*, std::streamsize) override {
      errno = ENOSPC;
      return 0;
    }
  };

  // The command owns the output it opens; this one forwards to the recorder.
  class TForwardingOutput final : public AudioOutput {
   public:
    explicit TForwardingOutput(AudioOutput& to) : FTo(to) {}
    void Open(const PcmFormat& format) override { FTo.Open(format); }
    void Write(std::span<const std::int16_t> samples) override { FTo.Write(samples); }
    void Drain() override { FTo.Drain(); }
    void Stop() override { FTo.Stop(); }

   private:
    AudioOutput& FTo;
  };

  std::unique_ptr<AudioOutput> OpenOutput() {
    ++outputsOpened;
    if (!noSoundBecause.empty()) throw AudioOutputError(noSoundBecause);
    return std::make_unique<TForwardingOutput>(output);
  }
};

inline int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace tellora::test
