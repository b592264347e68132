/*
 * Builds a short and a long text about problems with the voice, the sound output, the options file
 * and the pronunciation. SilenceNotice reports one problem, the first that applies, and returns an
 * empty notice when there is none. The other public functions take a notice and add to it, so they
 * can be chained. An empty brief means that nothing has been told yet: the first problem fills
 * both texts, and later ones are joined on.
 */
#include "StartupNotice.h"

#include "ini_file.h"
#include "tellora/voice.hpp"

// The smooth voice needs no samples.
TStartupNotice SilenceNotice(const tellora::SampleVoice* voice, bool smooth,
                             const QString& outputError) {
  if (voice == nullptr && !smooth) {
    return {QStringLiteral("No voice"),
            QStringLiteral(
                "Voice not found in %1: nothing will be heard. TELLORA_PHONEMES can name the "
                "folder of the 64 samples.")
                .arg(QString::fromStdString(tellora::PhonemeFolderCandidates()))};
  }
  // voice can be null here only when smooth is set, so the first test also guards the calls on
  // voice.
  if (!smooth && !voice->Usable() && !voice->Failures().empty()) {
    return {
        QStringLiteral("No voice"),
        QStringLiteral("No sample of the voice could be loaded (%1: %2): nothing will be heard.")
            .arg(QString::fromStdString(voice->Failures().front().path),
                 QString::fromStdString(voice->Failures().front().reason))};
  }
  if (!outputError.isEmpty()) {
    return {QStringLiteral("No sound"),
            QStringLiteral("No sound output (%1): nothing will be heard, but File > Save... works.")
                .arg(outputError)};
  }
  if (smooth) return {};
  // From here on voice is not null, since a null one without smooth returned at the top.
  if (const auto& failures = voice->Failures(); !failures.empty()) {
    // The count goes in first as %1; path and reason then fill %2 and %3 in one call, so a percent
    // sign within the path is not taken for a place to fill.
    return {QStringLiteral("%1 silent")
                .arg(failures.size() == 1 ? QStringLiteral("1 sample")
                                          : QStringLiteral("%1 samples").arg(failures.size())),
            QStringLiteral("%1 of the 64 samples could not be loaded and stay silent (%2: %3).")
                .arg(failures.size())
                .arg(QString::fromStdString(failures.front().path),
                     QString::fromStdString(failures.front().reason))};
  }
  return {};
}

TStartupNotice WithOptionsFileRefusal(TStartupNotice notice, const tellora::TIniFile& ini) {
  const std::string refusal = ini.Refusal();
  if (refusal.empty()) return notice;
  const QString told =
      QStringLiteral("The options file %1 is not used: %2.")
          .arg(QString::fromStdString(ini.Path()), QString::fromStdString(refusal));
  if (notice.brief.isEmpty()) return {QStringLiteral("Options not used"), told};
  return {notice.brief + QStringLiteral(", options not used"),
          notice.detail + QLatin1Char(' ') + told};
}

namespace {

// Only a later brief is put in lower case, as it continues the line: "No voice" and "Words
// skipped" give "No voice, words skipped".
TStartupNotice Joined(TStartupNotice notice, const QString& brief, const QString& detail) {
  if (notice.brief.isEmpty()) return {brief, detail};
  return {notice.brief + QStringLiteral(", ") + brief.toLower(),
          notice.detail + QLatin1Char(' ') + detail};
}

}  // namespace

TStartupNotice WithPronunciationProblems(TStartupNotice notice, const QString& dictionaryProblem,
                                         const QStringList& wordsProblems) {
  if (!dictionaryProblem.isEmpty()) {
    notice = Joined(std::move(notice), QStringLiteral("No dictionary"),
                    QStringLiteral("The pronouncing dictionary is not used (%1): the letter rules "
                                   "pronounce every word.")
                        .arg(dictionaryProblem));
  }
  if (!wordsProblems.isEmpty()) {
    notice = Joined(std::move(notice), QStringLiteral("Words skipped"),
                    QStringLiteral("Of your own words, these were skipped: %1.")
                        .arg(wordsProblems.join(QStringLiteral("; "))));
  }
  return notice;
}
