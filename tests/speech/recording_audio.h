#pragma once
// An audio library that only records what the engine asks of it.

#include <set>
#include <string>
#include <vector>

#include "audio_library.h"

namespace tellora::testing {

class TRecordingAudio final : public TAudioLibrary {
 public:
  bool initSucceeds = true;
  std::set<std::string> unloadable;  // file names (without folder) whose load fails

  std::vector<std::string> calls;     // "Init 44100", "Load <file name>", "Play <sample>", ...
  std::vector<std::uint32_t> played;  // samples in the order started

  bool Init(std::uint32_t rateHz) override {
    calls.push_back("Init " + std::to_string(rateHz));
    return initSucceeds;
  }
  std::uint32_t SampleLoad(const char* path) override {
    const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
    calls.push_back("Load " + name);
    return unloadable.count(name) ? 0 : ++lastHandle;
  }
  std::uint32_t SamplePlay(std::uint32_t sample) override {
    played.push_back(sample);
    calls.push_back("Play " + std::to_string(sample));
    return ++lastHandle;
  }
  bool IsActive(std::uint32_t) override { return false; }
  void WaitEnd(std::uint32_t channel) override {
    calls.push_back("WaitEnd " + std::to_string(channel));
  }
  void Free() override { calls.push_back("Free"); }
  std::uint32_t StreamCreateFile(const char*, const TStreamFormat*) override { return 0; }
  bool GetInfo(std::uint32_t, TStreamFormat&) override { return false; }
  std::int32_t GetData(std::uint32_t, void*, std::uint32_t) override { return -1; }
  void StreamFree(std::uint32_t) override {}

 private:
  std::uint32_t lastHandle = 0;
};

}  // namespace tellora::testing
