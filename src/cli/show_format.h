#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/edit_state.h"

namespace orvandel::cli {

// A scanned game executable and, where one exists and scans, its backup.
struct GameView {
  QString exePath;  // absolute
  const EditState& game;
  QString backupPath;                 // absolute; empty when there is no backup file
  const EditState* backup = nullptr;  // null when there is none that scans
};

// The settings key of an effect.
QString KeyOf(int effectIndex);

// The title line of an exported settings file.
QByteArray ExportTitle(const QString& exeName);

// Header naming the game and its layout, then key, field and level per effect
// in window order; with a backup, its field and level and a mark where they differ.
QByteArray FormatTable(const GameView& view);

// {"game", "layout", "backup", "effects": [{"key", "field", "level", "offset",
// "original"?}]}, effects in window order.
QByteArray FormatJson(const GameView& view);

}  // namespace orvandel::cli
