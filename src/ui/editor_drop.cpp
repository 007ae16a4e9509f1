// A settings file dropped on the window loads as "&Load settings" loads the
// file chosen in its dialog.
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "ui/editor.h"

namespace orvandel {

std::optional<QString> Editor::DraggedSettingsFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = urls.front().toLocalFile();
  // The open dialog's filter, which the system applies in any letter case.
  if (QFileInfo(path).suffix().compare("ksr", Qt::CaseInsensitive) != 0) return std::nullopt;
  return path;
}

bool Editor::TakeDrag(QDropEvent* event) {
  if (!gameOpen_ || !DraggedSettingsFile(event->mimeData())) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

void Editor::dragEnterEvent(QDragEnterEvent* event) { TakeDrag(event); }

void Editor::dragMoveEvent(QDragMoveEvent* event) { TakeDrag(event); }

void Editor::dropEvent(QDropEvent* event) {
  if (!TakeDrag(event)) return;
  const QString path = *DraggedSettingsFile(event->mimeData());
  // Loaded once the drop is over: the program the file came from waits for
  // the drop to end, and a message box would keep it waiting.
  QTimer::singleShot(0, this, [this, path] { LoadSettingsFile(path); });
}

}  // namespace orvandel
