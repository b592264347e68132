/*
 * Maps a voice kind to its name and back, both ways through VoiceKindName, so the two cannot
 * disagree.
 */
#include "files/ascii.h"
#include "tellora/voice.hpp"

namespace tellora {

const char* VoiceKindName(VoiceKind kind) {
  return kind == VoiceKind::Smooth ? "smooth" : "samples";
}

std::optional<VoiceKind> VoiceKindByName(std::string_view name) {
  for (const VoiceKind kind : kVoiceKinds)
    if (EqualIgnoringCase(name, VoiceKindName(kind))) return kind;
  return std::nullopt;
}

}  // namespace tellora
