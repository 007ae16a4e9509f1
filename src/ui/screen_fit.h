#pragma once

#include <QMargins>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "ui/frame_extents_watch.h"

class QPushButton;
class QScreen;
class QScrollArea;
class QWidget;

namespace orvandel {

// Keeps a fixed-size form's window, frame included, inside the free area of
// its screen. Where the form fits, it stays exactly as it was built. Where it
// does not (a small screen, or a large scale factor), the window shrinks to
// the area, the form's controls scroll and follow the focus, and its buttons
// stand in a bar below them, always in view.
class ScreenFit : public QObject {
 public:
  // buttons: the form's buttons from left to right, its last row.
  ScreenFit(std::vector<QPushButton*> buttons, QWidget* form);

  // On the window's first show, before it is on screen: fits it and centres
  // it on its screen, frame included where the window manager tells that
  // frame beforehand. From then on it fits again whenever its screen, that
  // screen's free area or the window's frame changes.
  void Start();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Placement { kCentre, kKeep };

  void Fit(Placement placement);
  void Fold(QSize room);
  void Unfold();
  void FollowScreen(QScreen* screen);
  // Scrolls the focused control into view.
  void ShowWhole(QWidget& focused);
  // The window's frame: as Qt knows it, else as the window manager promised.
  QMargins FrameMargins() const;
  // Fits the window again once its frame has changed since the last fit.
  void FitToNewFrame();
  // Looks out for a new frame for a while.
  void WatchFrame();
  // The window manager has stated a new frame.
  void FrameStated();

  QWidget& form_;
  const QSize formSize_;
  const std::vector<QPushButton*> buttons_;
  std::vector<QRect> buttonPlaces_;
  // The scroll area and the button bar, while the form scrolls.
  QPointer<QWidget> folded_;
  QPointer<QScrollArea> scrollArea_;
  // The frame the window manager said it would give, before the first show.
  std::optional<QMargins> promisedFrame_;
  QMargins fittedFrame_;
  QTimer frameWatch_;
  QTimer frameWatchEnd_;
  std::unique_ptr<FrameExtentsWatch> frameExtents_;
  QMetaObject::Connection screenArea_;
};

}  // namespace orvandel
