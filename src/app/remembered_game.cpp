#include "app/remembered_game.h"

namespace orvandel {
namespace {

constexpr char kGameFolderKey[] = "GameFolder";

}  // namespace

QString RememberedGameFolder(const QSettings& settings) {
  return settings.value(kGameFolderKey).toString();
}

// Written through at once: the program may end right after its start-up.
void RememberGameFolder(QSettings& settings, const QString& folder) {
  settings.setValue(kGameFolderKey, folder);
  settings.sync();
}

void ForgetGameFolder(QSettings& settings) {
  settings.remove(kGameFolderKey);
  settings.sync();
}

}  // namespace orvandel
