#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/settings_file_apply.h"
#include "settings/settings_checker.h"

namespace orvandel::cli {

// --json for apply, check and restore: one object on standard output, in the
// words and numbers a script can test. Levels as show's table gives them: as
// the game reads them ("level", its stored byte sign-extended) and the byte
// itself ("byte", 0 to 255).

// {"field", "level", "byte"}
QJsonObject SettingJson(ResearchField field, std::int32_t level);

// [{"key", "before", "after"}], before and after as SettingJson gives them.
QJsonArray ChangesJson(const std::vector<EffectChange>& changes);

// [{"line" (null for the whole file), "key" (the word the line names, or
// null), "what"}]
QJsonArray FindingsJson(const QByteArray& content, const std::vector<SettingsFinding>& findings);

// The word for how a command ended, by its exit status.
QString OutcomeWord(int exitStatus);

// The object with "outcome", "exitStatus" and "errors" (what went to standard
// error, in order) added, as indented JSON text.
QByteArray JsonText(QJsonObject object, int exitStatus, const QStringList& errors);

}  // namespace orvandel::cli
