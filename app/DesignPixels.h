#pragma once
// The windows were designed in pixels for a font 13 pixels from line to line; the same
// proportions are kept with the desktop's own font and scale.

#include <QWidget>

namespace tellora {

inline int Design(const QWidget* widget, int designPixels) {
  return designPixels * widget->fontMetrics().height() / 13;
}

}  // namespace tellora
