#pragma once
// Runs the tellora command in-process on strings for its streams, with a recording sound output.

#include <gtest/gtest.h>

#include <sstream>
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

  // Runs "tellora ARGS" with input on its standard input.
  TCommandResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    cli::TCommandIo io{in, out, err, [this] { return OpenOutput(); }, nullptr};
    std::vector<const char*> argv{"tellora"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    TCommandResult result;
    result.status = cli::RunTellora(static_cast<int>(argv.size()), argv.data(), io);
    result.out = out.str();
    result.err = err.str();
    return result;
  }

 private:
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

inline int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace tellora::test
