#pragma once
// What the window says when nothing, or not everything, will be heard, or its options are not
// used.

#include <QString>
#include <QStringList>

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

// The notice, with what keeps words from being said as the options and the user ask added: why
// the pronouncing dictionary is not used (empty when it is, or when it is not asked for), and
// the lines of the user's words files that were skipped, or the files that could not be read.
TStartupNotice WithPronunciationProblems(TStartupNotice notice, const QString& dictionaryProblem,
                                         const QStringList& wordsProblems);
