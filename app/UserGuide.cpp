#include "UserGuide.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Whether folder is inside, or is, ancestor; both as the file system resolves them.
bool IsWithin(const QString& folder, const QString& ancestor) {
  const QString inside = QFileInfo(folder).canonicalFilePath();
  const QString outer = QFileInfo(ancestor).canonicalFilePath();
  return !inside.isEmpty() && !outer.isEmpty() &&
         (inside == outer || inside.startsWith(outer + '/'));
}

}  // namespace

QStringList UserGuidePlaces(const QString& programFolder) {
  QStringList places;
  if (IsWithin(programFolder, QStringLiteral(TELLORA_BUILD_DIR)))
    places << QStringLiteral(TELLORA_SOURCE_DIR "/docs/user-guide.html");
  places << QDir::cleanPath(programFolder + QStringLiteral("/" TELLORA_GUIDE_FROM_PROGRAM));
  places << QStringLiteral(TELLORA_INSTALLED_GUIDE);
  places.removeDuplicates();
  return places;
}

QString FirstExistingFile(const QStringList& places) {
  for (const QString& place : places)
    if (QFileInfo(place).isFile()) return place;
  return {};
}
