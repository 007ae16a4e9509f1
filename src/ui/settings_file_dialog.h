#pragma once

#include <QFileDialog>
#include <QString>
#include <functional>

namespace orvandel {

// The dialog that chooses a settings file: "&Load settings"'s open dialog and
// "Save settings…"'s save dialog, set up alike.
class SettingsFileDialog : public QFileDialog {
 public:
  // Given the dialog and the file chosen in it: tells why that file is not
  // taken, over the dialog, and returns true; or returns false.
  using Refusal = std::function<bool(QWidget& dialog, const QString& path)>;

  SettingsFileDialog(QWidget* parent, AcceptMode mode, Refusal refusal = {});

 protected:
  void accept() override;
  // Fitted to the free area of its screen, as the window is: on a small
  // screen at a large scale its bottom row would lie below the screen.
  void showEvent(QShowEvent* event) override;

 private:
  Refusal refusal_;
};

}  // namespace orvandel
