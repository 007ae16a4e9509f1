#include "ui/settings_file_dialog.h"

#include <QScreen>

#include "ui/centre_on_screen.h"

namespace orvandel {

SettingsFileDialog::SettingsFileDialog(QWidget* parent, AcceptMode mode, Refusal refusal)
    : QFileDialog(parent), refusal_(std::move(refusal)) {
  const bool saving = mode == AcceptSave;
  setObjectName(saving ? "SaveDialog1" : "OpenDialog1");
  setOption(DontUseNativeDialog);
  setAcceptMode(mode);
  setFileMode(saving ? AnyFile : ExistingFile);
  setNameFilter("KSR files (*.ksr)");
  setDefaultSuffix("ksr");
  // The open dialog keeps the title the toolkit gives it.
  if (saving) setWindowTitle("Save settings");
}

void SettingsFileDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  const QScreen* shown = screen();
  if (!shown) return;
  // Room for the dialog within the free area, its frame taken off.
  const QSize room = shown->availableGeometry().size() - (frameGeometry().size() - size());
  if (width() > room.width() || height() > room.height()) {
    // Its own minimum, below the layout's: the lists inside give way.
    setMinimumSize(minimumSize().boundedTo(room));
    resize(size().boundedTo(room));
  }
  KeepOnScreen(*this);
}

void SettingsFileDialog::accept() {
  // Before the dialog's own checks and its question about replacing a file:
  // a refused file is never asked about, and the dialog stays open for
  // another name.
  const QStringList chosen = selectedFiles();
  if (refusal_ && !chosen.isEmpty() && refusal_(*this, chosen.front())) return;
  QFileDialog::accept();
}

}  // namespace orvandel
