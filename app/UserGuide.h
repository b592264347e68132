#pragma once
// Where the Help menu finds the user guide, and the window that shows it when there is no web
// browser.

#include <QDialog>
#include <QString>
#include <QStringList>

class QTextBrowser;

// The places the guide may be, best first, for a program in programFolder: the source tree's
// guide when the program runs from its build tree, the guide under the program's own prefix,
// and the guide where the program was meant to be installed.
QStringList UserGuidePlaces(const QString& programFolder);

// The first of places that is a file; empty when none is.
QString FirstExistingFile(const QStringList& places);

// The user guide in a window of the program's own, for a desktop without a web browser: its links
// lead within the guide; those to the web are handed to the desktop.
class TUserGuideForm : public QDialog {
  Q_OBJECT

 public:
  explicit TUserGuideForm(QWidget* parent = nullptr);
  // Shows the guide at path.
  void ShowGuide(const QString& path);

  QTextBrowser* Browser;
};
