#pragma once
// A message from speech-dispatcher as allophone codes: a text (SSML), a character, a key or a
// sound icon, read with the message's punctuation and spelling settings.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings.h"
#include "tellora/codes.hpp"
#include "tellora/translator.hpp"

namespace tellora::speechd {

enum class TMessageKind {
  Text,       // SSML
  Character,  // one character: its name
  Key,        // a key name such as "a", "shift_a", "kp-enter"
  SoundIcon,  // a sound's name; Tellora has no sounds, so it is silent
};

// An index mark of the text, reached once the first `code` codes have been heard.
struct TCodeMark {
  std::size_t code;
  std::string name;
};

struct TMessage {
  std::vector<Code> codes;
  std::vector<TCodeMark> marks;
};

TMessage ReadMessage(Translator& translator, TMessageKind kind, std::string_view body,
                     const TSpeechSettings& settings);

}  // namespace tellora::speechd
