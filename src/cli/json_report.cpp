/*
 * Builds the JSON values a command prints: ChangesJson and FindingsJson make arrays from their
 * vectors, keeping the order, and JsonText adds how the run ended to the caller's object and turns
 * it into text. Field words and effect keys come from Word and KeyOf, so they match show's output.
 */
#include "cli/json_report.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cstdint>

#include "cli/exit_status.h"
#include "cli/show_format.h"

namespace orvandel::cli {

QJsonObject SettingJson(ResearchField field, std::int32_t level) {
  // Only the low 8 bits count: 253 and -3 both give byte 253 and level -3, and 300 gives 44 for
  // both.
  const auto stored = static_cast<std::uint8_t>(level & 0xFF);
  return {{"field", Word(field)}, {"level", static_cast<std::int8_t>(stored)}, {"byte", stored}};
}

QJsonArray ChangesJson(const std::vector<EffectChange>& changes) {
  QJsonArray array;
  for (const EffectChange& c : changes) {
    array.append(QJsonObject{{"key", KeyOf(c.effect)},
                             {"before", SettingJson(c.fieldBefore, c.levelBefore)},
                             {"after", SettingJson(c.fieldAfter, c.levelAfter)}});
  }
  return array;
}

QJsonArray FindingsJson(const QByteArray& content, const std::vector<SettingsFinding>& findings) {
  QJsonArray array;
  for (const SettingsFinding& f : findings) {
    // An empty key means no word was found, and becomes null below, as does a line number of 0 or
    // less.
    const QString key = KeyWordOfLine(content, f.line);
    array.append(QJsonObject{{"line", f.line > 0 ? QJsonValue(f.line) : QJsonValue()},
                             {"key", key.isEmpty() ? QJsonValue() : QJsonValue(key)},
                             {"what", f.message}});
  }
  return array;
}

QString OutcomeWord(int exitStatus) {
  switch (exitStatus) {
    case kDone:
      return "done";
    case kProblemsFound:
      return "problems found";
    case kCannotUseInput:
      return "cannot use input";
    case kCannotWrite:
      return "cannot write";
    case kGameBusy:
      return "game busy";
    case kChangedUnconfirmed:
      return "changed, not confirmed";
    default:
      return "usage error";
  }
}

// The object is the caller's copy. An insert replaces a value of the same name, so the caller
// cannot use these three names for its own data.
QByteArray JsonText(QJsonObject object, int exitStatus, const QStringList& errors) {
  object.insert("outcome", OutcomeWord(exitStatus));
  object.insert("exitStatus", exitStatus);
  object.insert("errors", QJsonArray::fromStringList(errors));
  return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

}  // namespace orvandel::cli
