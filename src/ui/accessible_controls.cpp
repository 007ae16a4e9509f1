#include "ui/accessible_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialogButtonBox>
#include <memory>

#include "ui/editor.h"
#include "ui/field_combo_box.h"

namespace orvandel {
namespace {

// A field box as a screen reader should meet it: named by its effect, with
// its research field as its text ("Merchants research field", "trade"). Qt's
// own combo box on Linux gives the field as its name, so the four boxes of a
// group all sound alike. Its one child is the popup's list, as in Qt's.
class FieldBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit FieldBoxAccessible(FieldComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(type);
  }

  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(Box()->NamedList()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == Box()->NamedList() ? 0 : -1;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (Box()->view()->isVisible()) {
      Box()->hidePopup();
    } else {
      Box()->showPopup();
    }
  }

  // The text interface, read-only: the box's current field.
  QString text(int start, int end) const override { return Value().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Value().size()); }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  FieldComboBox* Box() const { return static_cast<FieldComboBox*>(widget()); }
  QString Value() const { return Box()->currentText(); }
};

// The editor as the window it is: a top-level QWidget is a client area (a
// "filler") to Qt.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

// A message box's row of buttons, a panel as in Qt's own. Qt reports it
// focused whenever its first button is, through its focus proxy, so that a
// screen reader meets two focused objects at once; it is focused only when it
// has the focus itself.
class ButtonRowAccessible : public QAccessibleWidget {
 public:
  explicit ButtonRowAccessible(QWidget* row) : QAccessibleWidget(row, QAccessible::Grouping) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = QApplication::focusWidget() == widget();
    return state;
  }
};

// Qt hands an interface to its cache, which deletes it with its object.
template <typename T, typename... Args>
QAccessibleInterface* Handed(Args&&... args) {
  return std::make_unique<T>(std::forward<Args>(args)...).release();
}

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
  // Asked first with the most derived class name, which Qt's own factory
  // does not know; only these classes' objects are given their own.
  if (className == QLatin1String(Editor::staticMetaObject.className())) {
    return Handed<WindowAccessible>(static_cast<QWidget*>(object));
  }
  if (className == QLatin1String(FieldComboBox::staticMetaObject.className())) {
    return Handed<FieldBoxAccessible>(static_cast<FieldComboBox*>(object));
  }
  if (className == QLatin1String(QDialogButtonBox::staticMetaObject.className())) {
    return Handed<ButtonRowAccessible>(static_cast<QWidget*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleControls() { QAccessible::installFactory(&MakeAccessible); }

}  // namespace orvandel
