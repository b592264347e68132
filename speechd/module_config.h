#pragma once
// The module's configuration file, which speech-dispatcher names when it starts the module
// (tellora.conf in its modules folder): lines of "Name value", '#' starting a comment.

#include <string>

#include "speaker.h"
#include "tellora/pronunciation.hpp"

namespace tellora::speechd {

struct TModuleConfig {
  std::string
      phonemes;  // TelloraPhonemes: the folder of the sample voice; empty for the usual places
  // TelloraPronunciation: "dictionary" (the default: the module's users read, they do not
  // program chips) or "rules", the chip's codes.
  Pronunciation pronunciation = Pronunciation::Dictionary;
};

// A missing file gives the defaults; what the module cannot use is told to log.
TModuleConfig ReadModuleConfig(const std::string& path, const TLogSink& log);

}  // namespace tellora::speechd
