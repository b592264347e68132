#pragma once
// What the window says when nothing, or not everything, will be heard, or its options are not
// used.

#include <QString>

namespace tellora {
class SampleVoice;
class TIniFile;
}  // namespace tellora

struct TStartupNotice {
  QString brief;   // a few words, for the status line
  QString detail;  // the whole story, for its tooltip
  bool operator==(const TStartupNotice&) const = default;
};

// voice is null when none was found; smooth when the smooth voice speaks; outputError is why the
// sound output did not open, empty when it did. An empty notice when voice and sound are there.
TStartupNotice SilenceNotice(const tellora::SampleVoice* voice, bool smooth,
                             const QString& outputError);

// The notice, with the options file named and why it is not used added, when it cannot be read.
TStartupNotice WithOptionsFileRefusal(TStartupNotice notice, const tellora::TIniFile& ini);
