#pragma once
// A row of controls that goes on in a second row, and more, where the window is too narrow for
// one, as words wrap in a paragraph.

#include <QLayout>
#include <QList>

class TFlowLayout : public QLayout {
 public:
  explicit TFlowLayout(QWidget* parent = nullptr);
  ~TFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  QList<QLayoutItem*> FItems;

  // Lays the items out in rect, or only measures; gives the height they take.
  int Arrange(const QRect& rect, bool place) const;
  int Spacing(Qt::Orientation way) const;
};
