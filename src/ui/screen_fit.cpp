#include "ui/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "ui/centre_on_screen.h"
#include "ui/make_child.h"

namespace orvandel {
namespace {

// The bar keeps the form's own spacing: its buttons 7 pixels apart, 16 from
// the right edge and 9 above and below.
constexpr int kButtonGap = 7;
constexpr int kBarRightMargin = 16;
constexpr int kBarMargin = 9;
// Room kept around the focused control as the area scrolls to it.
constexpr int kFocusMargin = 12;
// How long after the first show, and how often, the fit looks for the frame
// a window manager puts around the window.
constexpr int kFrameWatchMs = 10'000;
constexpr int kFrameWatchIntervalMs = 100;

// Moves a control to another parent in the same window; it keeps its place,
// its visibility and its place in the Tab order.
void MoveTo(QWidget* control, QWidget* parent) {
  const bool hidden = control->isHidden();
  control->setParent(parent);
  control->setVisible(!hidden);
}

}  // namespace

ScreenFit::ScreenFit(std::vector<QPushButton*> buttons, QWidget* form)
    : QObject(form), form_(*form), formSize_(form->size()), buttons_(std::move(buttons)) {
  // Tab reaches every control: the area shows whatever takes the focus.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Controls move while the area is made: it holds no page yet.
    const QWidget* page = scrollArea_ ? scrollArea_->widget() : nullptr;
    if (page && now && page->isAncestorOf(now)) ShowWhole(*now);
  });
}

void ScreenFit::ShowWhole(QWidget& focused) {
  // The whole control: the area would show only a line edit's cursor, and a
  // level box hands its focus on to the line edit inside it.
  QWidget* control = &focused;
  while (control->parentWidget() && control->parentWidget()->focusProxy() == control) {
    control = control->parentWidget();
  }
  const QRect place(control->mapTo(scrollArea_->widget(), QPoint(0, 0)), control->size());
  scrollArea_->ensureVisible(place.center().x(), place.center().y(),
                             place.width() / 2 + kFocusMargin, place.height() / 2 + kFocusMargin);
}

void ScreenFit::Start() {
  form_.installEventFilter(this);
  if (const QWindow* window = form_.windowHandle()) {
    connect(window, &QWindow::screenChanged, this, [this](QScreen* screen) {
      FollowScreen(screen);
      Fit(Placement::kKeep);
    });
    FollowScreen(window->screen());
  }
  frameExtents_ = std::make_unique<FrameExtentsWatch>(form_, [this] {
    QMetaObject::invokeMethod(this, &ScreenFit::FrameStated, Qt::QueuedConnection);
  });
  // Placed with its frame before it shows, where the window manager says
  // which frame it will give: a window that moves once up takes a click
  // meant for one place to another.
  promisedFrame_ = frameExtents_->AskFrame();
  Fit(Placement::kCentre);
  // A window manager that promised no frame frames the window as it maps
  // it, after the show that sized it, and Qt learns of that frame at no set
  // moment, with no event of its own: the fit looks out for it for a while,
  // and again whenever the manager states a new frame (one started later,
  // slowed down, or giving another frame than it promised).
  connect(&frameWatch_, &QTimer::timeout, this, &ScreenFit::FitToNewFrame);
  frameWatchEnd_.setSingleShot(true);
  connect(&frameWatchEnd_, &QTimer::timeout, &frameWatch_, &QTimer::stop);
  WatchFrame();
}

// Qt reads a window's frame again only once the window is configured, and a
// manager that frames it late (one started after the program, or slowed
// down) need not configure it. Asked to put the frame where Qt thinks it is,
// the manager answers with a configure, and the watch then finds the frame.
void ScreenFit::FrameStated() {
  if (QWindow* window = form_.windowHandle()) window->setFramePosition(window->framePosition());
  WatchFrame();
}

void ScreenFit::WatchFrame() {
  frameWatch_.start(kFrameWatchIntervalMs);
  frameWatchEnd_.start(kFrameWatchMs);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
  // Later frames come with a move of the window. Queued, so that the event
  // is done with before the window changes.
  if (watched == &form_ && event->type() == QEvent::Move && FrameMargins() != fittedFrame_) {
    QMetaObject::invokeMethod(this, &ScreenFit::FitToNewFrame, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

void ScreenFit::FitToNewFrame() {
  if (FrameMargins() != fittedFrame_) Fit(Placement::kCentre);
}

void ScreenFit::FollowScreen(QScreen* screen) {
  disconnect(screenArea_);
  if (!screen) return;
  screenArea_ =
      connect(screen, &QScreen::availableGeometryChanged, this, [this] { Fit(Placement::kKeep); });
}

QMargins ScreenFit::FrameMargins() const {
  const QMargins known = KnownFrame(form_);
  // Qt knows no frame until the shown window is framed; until then the one
  // promised stands for it.
  return known.isNull() && promisedFrame_ ? *promisedFrame_ : known;
}

void ScreenFit::Fit(Placement placement) {
  const QScreen* screen = form_.screen();
  if (!screen) return;
  fittedFrame_ = FrameMargins();
  const QSize room = screen->availableGeometry().size().shrunkBy(fittedFrame_);
  if (formSize_.width() <= room.width() && formSize_.height() <= room.height()) {
    Unfold();
  } else {
    Fold(room);
  }
  if (placement == Placement::kCentre) {
    CentreOnScreen(form_, fittedFrame_);
  } else {
    KeepOnScreen(form_, fittedFrame_);
  }
}

void ScreenFit::Fold(QSize room) {
  QWidget* const focused = form_.focusWidget();
  QWidget* bar = nullptr;
  if (folded_) {
    bar = folded_->findChild<QWidget*>("ButtonBar", Qt::FindDirectChildrenOnly);
  } else {
    // Built inside the window before anything moves, so that every control
    // stays in the same window and keeps its place in the Tab order.
    folded_ = MakeChild<QWidget>(&form_);
    folded_->setObjectName("SmallScreenForm");
    scrollArea_ = MakeChild<QScrollArea>(folded_.data());
    scrollArea_->setObjectName("FormScrollArea");
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    auto* page = MakeChild<QWidget>(scrollArea_.data());
    page->setObjectName("FormPage");
    page->setFixedSize(formSize_);
    bar = MakeChild<QWidget>(folded_.data());
    bar->setObjectName("ButtonBar");

    std::vector<QWidget*> controls;
    for (QWidget* child : form_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const bool button = std::find(buttons_.begin(), buttons_.end(), child) != buttons_.end();
      if (child != folded_ && !child->isWindow() && !button) controls.push_back(child);
    }
    for (QWidget* control : controls) MoveTo(control, page);
    scrollArea_->setWidget(page);
    buttonPlaces_.clear();
    for (QPushButton* button : buttons_) {
      buttonPlaces_.push_back(button->geometry());
      MoveTo(button, bar);
    }
    folded_->show();
  }

  // As small as the form with its scroll bars and the bar below it, as
  // large as the room allows.
  const int scrollBar =
      scrollArea_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollArea_.data());
  const int barHeight = kBarMargin + buttons_.front()->height() + kBarMargin;
  bool across = formSize_.width() > room.width();
  const bool down = formSize_.height() + barHeight + (across ? scrollBar : 0) > room.height();
  if (down && !across) across = formSize_.width() + scrollBar > room.width();
  const QSize window = QSize(formSize_.width() + (down ? scrollBar : 0),
                             formSize_.height() + barHeight + (across ? scrollBar : 0))
                           .boundedTo(room);
  form_.setFixedSize(window);
  folded_->setGeometry(QRect(QPoint(0, 0), window));
  const int areaHeight = std::max(0, window.height() - barHeight);
  scrollArea_->setGeometry(0, 0, window.width(), areaHeight);
  bar->setGeometry(0, areaHeight, window.width(), barHeight);
  int right = window.width() - kBarRightMargin;
  for (auto button = buttons_.rbegin(); button != buttons_.rend(); ++button) {
    (*button)->move(right - (*button)->width(), kBarMargin);
    right = (*button)->x() - kButtonGap;
  }
  if (focused) focused->setFocus();
}

void ScreenFit::Unfold() {
  if (!folded_) return;
  QWidget* const focused = form_.focusWidget();
  const QList<QWidget*> controls =
      scrollArea_->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* control : controls) MoveTo(control, &form_);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    MoveTo(buttons_[i], &form_);
    buttons_[i]->setGeometry(buttonPlaces_[i]);
  }
  // Nothing of the scrolling form is left once the form fits again.
  const std::unique_ptr<QWidget> unused(folded_.data());
  form_.setFixedSize(formSize_);
  if (focused) focused->setFocus();
}

}  // namespace orvandel
