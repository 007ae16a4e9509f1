/*
 * Each round builds a new dialog, tests the chosen folder with HoldsGame, and either returns its
 * full path or reports the failure and loops.
 */
#include "ui/game_folder_dialog.h"

#include <QFileDialog>

#include "app/game_files.h"
#include "app/window_game.h"
#include "files/paths.h"

namespace orvandel {

std::optional<QString> AskForGameFolder(QWidget* parent, QString startIn, Reporter& reporter) {
  for (;;) {
    // Declared outside the block, so the choice outlives the dialog.
    QStringList chosen;
    {
      // Gone before any message, as the open dialog is.
      QFileDialog dialog(parent, "Choose the game folder, which holds EU2.exe", startIn);
      dialog.setObjectName("GameFolderDialog");
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setFileMode(QFileDialog::Directory);
      // Takes effect only in Directory mode, set just above.
      dialog.setOption(QFileDialog::ShowDirsOnly);
      if (dialog.exec() != QDialog::Accepted) return std::nullopt;
      chosen = dialog.selectedFiles();
    }
    if (chosen.isEmpty()) return std::nullopt;
    const QString folder = FullPath(chosen.front());
    if (HoldsGame(folder)) return folder;
    reporter.Fail(Status(Status::Kind::kMissing, FullPath(ResolveGame(folder).shownExe)));
    // Changes only this function's own copy.
    startIn = folder;
  }
}

}  // namespace orvandel
