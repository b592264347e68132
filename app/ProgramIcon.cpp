/*
 * Renders the SVG resource into transparent pixmaps, one for each icon size or one for a given
 * screen.
 */
#include "ProgramIcon.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

QPixmap ProgramPicture(int logicalSize, qreal devicePixelRatio) {
  const int pixels = static_cast<int>(std::lround(logicalSize * devicePixelRatio));
  QPixmap picture(pixels, pixels);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  QSvgRenderer(QStringLiteral(":/icons/tellora.svg")).render(&painter);
  painter.end();
  // Set after painting, so that the painter works in device pixels: 48 at ratio 1.5 is 72.
  picture.setDevicePixelRatio(devicePixelRatio);
  return picture;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(ProgramPicture(size, 1.0));
  return icon;
}
