#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QItemSelectionModel>
#include <QString>

namespace orvandel {

// A drop-down list of research fields in its own font. QComboBox answers a
// font change by building its popup list at once; set while the box is being
// made, the font reaches the popup anyway when the popup is made on first use,
// so the silent run, which never opens one, does not build 26 of them.
class FieldComboBox : public QComboBox {
  Q_OBJECT

 public:
  FieldComboBox(const QFont& font, QWidget* parent) : QComboBox(parent) {
    constructing_ = true;
    setFont(font);
    constructing_ = false;
  }

  // The name a screen reader gives the popup's list once it is made.
  void SetListName(const QString& name) { listName_ = name; }
  // The popup's list, made now if it is not yet, and named. The list is made
  // only when it is opened or a screen reader asks for it.
  QAbstractItemView* NamedList() const {
    QAbstractItemView* list = view();
    if (list->accessibleName() != listName_) list->setAccessibleName(listName_);
    return list;
  }

  void showPopup() override {
    NamedList();
    QComboBox::showPopup();
  }

  // A closed list has no current item: a screen reader would report it
  // focused beside the box. Queued: the choice made with Return or a click
  // is read from the list's current item right after the list closes.
  // Opening the list makes the box's item current again.
  void hidePopup() override {
    QComboBox::hidePopup();
    // A list never made has no item to clear. QComboBox hides its popup
    // whenever the box is hidden, as every box is when the window closes:
    // asking for the list then would build 26 of them at the end of a run.
    if (!findChild<QAbstractItemView*>()) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
          QItemSelectionModel* selection = view()->selectionModel();
          if (selection && !view()->isVisible()) {
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
          }
        },
        Qt::QueuedConnection);
  }

 protected:
  void changeEvent(QEvent* event) override {
    if (constructing_ && event->type() == QEvent::FontChange) {
      QWidget::changeEvent(event);
      return;
    }
    QComboBox::changeEvent(event);
  }

 private:
  bool constructing_ = false;
  QString listName_;
};

}  // namespace orvandel
