/*
 * Looks for the user guide on the disk and shows it in a window of the program's own.
 * UserGuidePlaces lists the candidates in order, FirstExistingFile picks the first that is a file,
 * and ShowGuide loads a path into the browser and brings the window to the front.
 */
#include "UserGuide.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "DesignPixels.h"

namespace {

// Whether folder is inside, or is, ancestor; both as the file system resolves them.
bool IsWithin(const QString& folder, const QString& ancestor) {
  // A path that does not exist resolves to an empty string, which counts as not within. The slash
  // in the test below keeps /a/build2 from passing for a part of /a/build.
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
  // cleanPath takes out ".." steps, so that equal places look equal to removeDuplicates.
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

TUserGuideForm::TUserGuideForm(QWidget* parent) : QDialog(parent, Qt::Window) {
  setObjectName(QStringLiteral("UserGuideForm"));
  setWindowTitle(QStringLiteral("Tellora User Guide"));
  Browser = new QTextBrowser(this);
  Browser->setObjectName(QStringLiteral("GuideBrowser"));
  Browser->setOpenExternalLinks(true);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  auto* page = new QVBoxLayout(this);
  page->addWidget(Browser, 1);
  page->addWidget(close, 0, Qt::AlignRight);
  // As large as the guide reads well, on the screen with its title bar.
  const QRect room = screen()->availableGeometry();
  // Width and height are limited apart: with 1000 by 600 pixels free, to 850 and 510.
  resize(QSize(tellora::Design(this, 720), tellora::Design(this, 600))
             .boundedTo(room.size() * 85 / 100));
  move(room.center() - QPoint(width() / 2, height() / 2));
}

void TUserGuideForm::ShowGuide(const QString& path) {
  Browser->setSource(QUrl::fromLocalFile(path));
  show();
  raise();
  activateWindow();
}
