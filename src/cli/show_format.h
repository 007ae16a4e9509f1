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

// A stored level as the game reads it: it compares its research level with
// the byte sign-extended, so bytes 128 to 255 are levels below 0, which every
// level meets. Such a byte follows: "-3 (byte 253)".
QString ShownLevel(std::int32_t storedLevel);

// The settings key of an effect.
QString KeyOf(int effectIndex);

// The title line of an exported settings file.
QByteArray ExportTitle(const QString& exeName);

// Header naming the game and its layout, then key, field and level (as
// ShownLevel shows it) per effect in window order; with a backup, its field
// and level and a mark where they differ.
QByteArray FormatTable(const GameView& view);

// {"game", "layout" (24, 28 or null when unknown), "backup" (path or null),
// "backupProblem" (null, or why it is not compared), "effects": [{"key", "field", "level",
// "offset", "original"?}]}, effects in window order. Levels are the stored
// bytes, 0 to 255, as export writes them: scripts take them as they always have.
QByteArray FormatJson(const GameView& view);

}  // namespace orvandel::cli
