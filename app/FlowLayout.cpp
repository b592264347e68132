/*
 * Places items left to right at their size hints and starts a new row when the next one would pass
 * the right edge. Arrange does the walk both for setGeometry, which moves the items, and for
 * heightForWidth, which only measures, so the height reported always matches the rows laid out.
 * The layout owns its items and deletes them with itself.
 */
#include "FlowLayout.h"

#include <QWidget>

#include <algorithm>

#include "DesignPixels.h"

TFlowLayout::TFlowLayout(QWidget* parent) : QLayout(parent) {}

TFlowLayout::~TFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void TFlowLayout::addItem(QLayoutItem* item) { FItems.append(item); }
int TFlowLayout::count() const { return static_cast<int>(FItems.size()); }
QLayoutItem* TFlowLayout::itemAt(int index) const { return FItems.value(index); }
QLayoutItem* TFlowLayout::takeAt(int index) {
  // Null for an index out of range is also what ends the destructor's loop.
  return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
}
Qt::Orientations TFlowLayout::expandingDirections() const { return {}; }
bool TFlowLayout::hasHeightForWidth() const { return true; }
int TFlowLayout::heightForWidth(int width) const { return Arrange({0, 0, width, 0}, false); }

// As narrow as its widest item.
QSize TFlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : FItems) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// All in one row.
QSize TFlowLayout::sizeHint() const {
  int width = 0, height = 0;
  for (int i = 0; i < FItems.size(); ++i) {
    const QSize hint = FItems[i]->sizeHint();
    if (i > 0) width += Spacing(Qt::Horizontal);
    width += hint.width();
    height = std::max(height, hint.height());
  }
  const QMargins margins = contentsMargins();
  return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void TFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

// Between two groups more than between the parts of one, so that the groups stand apart.
int TFlowLayout::Spacing(Qt::Orientation way) const {
  const QWidget* parent = parentWidget();
  if (parent == nullptr) return 6;
  return tellora::Design(parent, way == Qt::Horizontal ? 14 : 5);
}

int TFlowLayout::Arrange(const QRect& rect, bool place) const {
  const QRect room = rect.marginsRemoved(contentsMargins());
  int x = room.x(), y = room.y(), rowHeight = 0;
  for (int i = 0; i < FItems.size(); ++i) {
    QLayoutItem* item = FItems[i];
    const QSize hint = item->sizeHint();
    if (i > 0) {
      const int gap = Spacing(Qt::Horizontal);
      // QRect::right() is one less than the true edge, hence the + 1. In a room 100 wide with a
      // gap of 14, items 40, 40 and 30 wide go to x 0, x 54 and, since 94 + 14 + 30 is 138, to a
      // new row. A row that has no height yet is not left.
      if (x + gap + hint.width() > room.right() + 1 && rowHeight > 0) {
        x = room.x();
        y += rowHeight + Spacing(Qt::Vertical);
        rowHeight = 0;
      } else {
        x += gap;
      }
    }
    if (place) item->setGeometry({QPoint(x, y), hint});
    x += hint.width();
    rowHeight = std::max(rowHeight, hint.height());
  }
  const QMargins margins = contentsMargins();
  return y + rowHeight - rect.y() + margins.bottom();
}
