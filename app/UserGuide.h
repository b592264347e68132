#pragma once
// Where the Help menu finds the user guide.

#include <QString>
#include <QStringList>

// The places the guide may be, best first, for a program in programFolder: the source tree's
// guide when the program runs from its build tree, the guide under the program's own prefix,
// and the guide where the program was meant to be installed.
QStringList UserGuidePlaces(const QString& programFolder);

// The first of places that is a file; empty when none is.
QString FirstExistingFile(const QStringList& places);
