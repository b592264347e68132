#pragma once
// The program's picture, drawn from its SVG, so that it is sharp at every size and scale.

#include <QIcon>
#include <QPixmap>

// The window icon, in the sizes desktops ask for.
QIcon ProgramIcon();

// The picture at logicalSize pixels square, drawn for a screen of devicePixelRatio.
QPixmap ProgramPicture(int logicalSize, qreal devicePixelRatio);
