#pragma once
// The voices the module offers to speech-dispatcher, and the one place where its settings reach
// them.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "settings.h"
#include "tellora/voice.hpp"

namespace tellora::speechd {

class TVoices {
 public:
  // Loads the sample voice from folder, or from where FindPhonemeFolder looks when folder is
  // empty. Throws std::runtime_error when there is no voice there.
  static TVoices Load(const std::string& folder);

  // Their names for speech-dispatcher's voice list, all English.
  static std::vector<std::string> Names();
  // What was loaded, for the log: "samples from /usr/share/tellora/phonemes".
  const std::string& Description() const { return FDescription; }
  // Samples that did not load and are silent, one line each.
  const std::vector<std::string>& Problems() const { return FProblems; }
  PcmFormat Format() const { return FSamples.Format(); }

  // A rendering of codes by the voice named (the first voice when the name is not one of them).
  std::unique_ptr<Rendering> Start(const std::string& name, std::span<const Code> codes,
                                   const TVoiceSettings& settings) const;

 private:
  SampleVoice FSamples;
  std::string FDescription;
  std::vector<std::string> FProblems;
};

}  // namespace tellora::speechd
