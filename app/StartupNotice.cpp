#include "StartupNotice.h"

#include "tellora/voice.hpp"

// The smooth voice needs no samples.
TStartupNotice SilenceNotice(const tellora::SampleVoice* voice, bool smooth, const QString& outputError) {
  if (voice == nullptr && !smooth) {
    return {QStringLiteral("No voice"),
            QStringLiteral("Voice not found in %1: nothing will be heard. TELLORA_PHONEMES can name the "
                           "folder of the 64 samples.")
                .arg(QString::fromStdString(tellora::PhonemeFolderCandidates()))};
  }
  if (!outputError.isEmpty()) {
    return {QStringLiteral("No sound"),
            QStringLiteral("No sound output (%1): nothing will be heard, but File > Save... works.")
                .arg(outputError)};
  }
  if (smooth) return {};
  if (const auto& failures = voice->Failures(); !failures.empty()) {
    return {QStringLiteral("%1 silent").arg(failures.size() == 1 ? QStringLiteral("1 sample")
                                                                : QStringLiteral("%1 samples").arg(failures.size())),
            QStringLiteral("%1 of the 64 samples could not be loaded and stay silent (%2: %3).")
                .arg(failures.size())
                .arg(QString::fromStdString(failures.front().path), QString::fromStdString(failures.front().reason))};
  }
  return {};
}
