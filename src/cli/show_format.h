#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/edit_state.h"

namespace orvandel::cli {

// A scanned game executable and, where one exists, its backup.
struct GameView {
  QString exePath;  // absolute
  const EditState& game;
  QString backupPath;                 // absolute; empty when there is no backup file
  const EditState* backup = nullptr;  // decoded at the game's sites; null unless a copy
  QString backupProblem;              // why a backup file is not compared
};

// The word for a field.
QString Word(ResearchField field);

// The settings key of an effect.
QString KeyOf(int effectIndex);

// The title line of an exported settings file.
QByteArray ExportTitle(const QString& exeName);

// Header naming the game and its layout, then key, field and level per effect
// in window order; with a backup, its field and level and a mark where they differ.
QByteArray FormatTable(const GameView& view);

// {"game", "layout" (24, 28 or null when unknown), "backup" (path or null),
// "backupProblem" (null, or why it is not compared), "effects": [{"key", "field", "level",
// "offset", "original"?}]}, effects in window order.
QByteArray FormatJson(const GameView& view);

}  // namespace orvandel::cli
