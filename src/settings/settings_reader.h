#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string_view>

#include "core/edit_state.h"
#include "core/reporter.h"

namespace orvandel {

// Longest part of a settings line that is read, counted from its key.
inline constexpr qsizetype kSettingsLineLimit = 1200;

// A settings file's whole bytes; kSettingsMissing with the path as given
// where there is no such file, else as ReadWholeFile fails.
Result<QByteArray> ReadSettingsFile(const QString& path);

// A settings file as a command line names it: "-" (standard input), a pipe
// or a device is read to its end as a stream, anything else as
// ReadSettingsFile reads it.
Result<QByteArray> ReadSettingsInput(const QString& path);

// Reads a settings file and overwrites Field and Level of every effect whose
// key it holds. A missing or unreadable file changes nothing after its message
// and gives false.
bool LoadSettings(EditState& state, const QString& path, Reporter& reporter);

// What LoadSettings does with the bytes it read: keeps them up to the first
// zero byte as SettingsText and overwrites Field and Level of every effect
// whose key that text holds. Reports nothing.
void TakeSettingsText(EditState& state, const QByteArray& content);

// The key's settings line in `settingsText` (from the key up to the next CR LF,
// at most 1200 characters), or empty when no line after a CR LF starts "key;".
QByteArray FindSettingsLine(const QByteArray& settingsText, std::string_view key);

// Sets field and level from a line "key;field[;level[;anything]]". A line
// without ";" leaves both untouched.
void ParseSettingsLine(QByteArrayView line, ResearchField& field, std::int32_t& level);

// "land", "naval", "infra" give 0, 1, 2; every other word gives trade (3).
ResearchField FieldFromWord(QByteArrayView word);

// Removes leading and trailing characters with codes 0 to 32, as done to the
// field word and the level text.
QByteArrayView TrimControls(QByteArrayView text);

}  // namespace orvandel
