#pragma once
// What the window says at start-up when nothing, or not everything, will be heard.

#include <QString>

#include <string>

namespace tellora {
class SampleVoice;
}

struct TStartupNotice {
  QString brief;   // a few words, for the status line
  QString detail;  // the whole story, for its tooltip
  bool operator==(const TStartupNotice&) const = default;
};

// voice is null when none was found; smooth when the smooth voice speaks; outputError is why the
// sound output did not open, empty when it did. An empty notice when voice and sound are there.
TStartupNotice SilenceNotice(const tellora::SampleVoice* voice, bool smooth,
                             const QString& outputError);

// The notice, with why the options file is not used added; refusal is empty when it is used.
TStartupNotice WithOptionsFileRefusal(TStartupNotice notice, const std::string& refusal);
