#include "AccessibleNames.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

// A list without an accessible name is named by its item, as Qt names it.
class TCaptionedList final : public QAccessibleWidget {
 public:
  explicit TCaptionedList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && !List()->accessibleName().isEmpty())
      return List()->accessibleName();
    if (kind == QAccessible::Name || kind == QAccessible::Value) return List()->currentText();
    return QAccessibleWidget::text(kind);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = List()->view()->isVisible();
    state.editable = List()->isEditable();
    return state;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) {
      List()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
};

// Asked when a list is first made known to a reader, which may be before its name is given.
QAccessibleInterface* CaptionedLists(const QString& className, QObject* object) {
  auto* list = qobject_cast<QComboBox*>(object);
  if (className != QLatin1String("QComboBox") || list == nullptr) return nullptr;
  return new TCaptionedList(list);
}

}  // namespace

void NameListsByTheirCaptions() {
  static const bool installed = [] {
    QAccessible::installFactory(CaptionedLists);
    return true;
  }();
  (void)installed;
}
