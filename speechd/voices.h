#pragma once
// The voices the module offers to speech-dispatcher, and the one place where its settings reach
// them.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "settings.h"
#include "tellora/render.hpp"
#include "tellora/voice.hpp"

namespace tellora::speechd {

class TVoices {
 public:
  // The smooth voice, which needs no files, and the sample voice from folder, or from where
  // FindPhonemeFolder looks when folder is empty, when there is one.
  static TVoices Load(const std::string& folder);

  // Their names for speech-dispatcher's voice list, all English; the first is the default.
  std::vector<std::string> Names() const;
  // What was loaded, for the log: "smooth, and samples from /usr/share/tellora/phonemes".
  const std::string& Description() const { return FDescription; }
  // Why the sample voice is missing, or which of its samples are silent, one line each.
  const std::vector<std::string>& Problems() const { return FProblems; }
  PcmFormat Format() const { return SmoothVoice().Format(); }

  // A rendering by the voice named, in any letter case (the first voice when the name is not one
  // of them), of the codes that codes gives, in stretches of any length. The codes are spoken
  // piece by piece, each piece read and planned when the one before it has been heard, so that
  // the voice's memory does not grow with the message's length.
  std::unique_ptr<Rendering> Start(const std::string& name, CodeSource codes,
                                   const TVoiceSettings& settings) const;

 private:
  std::optional<SampleVoice> FSamples;
  std::string FDescription;
  std::vector<std::string> FProblems;
};

}  // namespace tellora::speechd
