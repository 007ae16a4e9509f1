/*
 * Turns a GameView into the table or the JSON that show prints, and holds the small formatters for
 * fields, levels and keys that both share. Both outputs walk the effects in the catalogue's window
 * order and use each index for the game's state and the backup's alike. They differ in the level:
 * the table shows it sign-extended through ShownLevel, the JSON gives the number as the state
 * holds it.
 */
#include "cli/show_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdint>

#include "core/effect_catalogue.h"
#include "files/console.h"
#include "image/site_bytes.h"
#include "settings/settings_writer.h"

namespace orvandel::cli {
namespace {

// Layout24 means something only once LayoutKnown is set, so that flag is tested first; an unknown
// layout is null and never 28.
QJsonValue LayoutBytes(const EditState& state) {
  if (!state.LayoutKnown) return QJsonValue(QJsonValue::Null);
  return state.Layout24 ? 24 : 28;
}

QString LayoutText(const EditState& state) {
  if (!state.LayoutKnown) return "layout unknown: every check site tests land";
  return QString::number(state.Layout24 ? 24 : 28) + "-byte layout";
}

// An effect differs from the backup when its site's bytes do, also where both
// decode alike (an offset byte of the other layout, a changed add byte).
bool Differs(const EditState& game, const EditState& backup, int k) {
  // The site bytes lie end to end in effect order, the same number for each effect. With n bytes
  // per site, effect 3 has bytes 3n to 4n-1. Both states must hold the bytes of all sites, because
  // sliced() requires a range inside the array.
  const qsizetype first = qsizetype{k} * qsizetype{kWrittenOffsets.size()};
  const qsizetype count = kWrittenOffsets.size();
  return game.SiteBytesAsRead.sliced(first, count) != backup.SiteBytesAsRead.sliced(first, count);
}

}  // namespace

QString Word(ResearchField field) {
  // A string_view need not end in a zero byte, so its length is passed along.
  const std::string_view word = FieldWord(field);
  return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

QString ShownLevel(std::int32_t storedLevel) {
  // The byte is named only where the signed reading differs from it, from 128 up: 60 gives "60",
  // 200 gives "-56 (byte 200)". Higher bits are dropped first, so 261 gives "5".
  const auto stored = static_cast<std::uint8_t>(storedLevel & 0xFF);
  const auto read = static_cast<std::int8_t>(stored);
  if (read == stored) return QString::number(read);
  return QString::number(read) + " (byte " + QString::number(stored) + ")";
}

QString KeyOf(int effectIndex) {
  const std::string_view key = EffectCatalogue::Record(effectIndex).settingsKey;
  return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

// UTF-8 on every system, as all other output: the title goes to a file as well
// as to standard output, and both must hold the same bytes.
QByteArray ExportTitle(const QString& exeName) {
  return ("Research requirements of " + exeName + ", exported by orvandel-cli").toUtf8();
}

QByteArray FormatTable(const GameView& view) {
  QString out = "Game executable: " + view.exePath + " (" + LayoutText(view.game) + ")\n";
  // Three cases: no backup file, a file that cannot be compared, with the reason, and one that is
  // compared. Only the last has a decoded state, and the backup column below depends on that
  // pointer, not on the path.
  if (view.backupPath.isEmpty()) {
    out += "Backup: none\n";
  } else if (!view.backup) {
    out += "Backup: " + view.backupPath + " (not compared: " + view.backupProblem + ")\n";
  } else {
    out += "Backup: " + view.backupPath + "\n";
  }
  out += "\n";
  // The columns widen only for a level shown with its byte.
  qsizetype levelWidth = 5;
  // Nine characters hold a five-letter field word, a space and a level of up to three characters,
  // such as "infra 127". A level shown as "-3 (byte 253)" takes 13, which widens this column to 19
  // beside "infra".
  qsizetype backupWidth = 9;
  for (int k = 0; k < kEffectCount; ++k) {
    levelWidth = std::max(levelWidth, ShownLevel(view.game.Effects[k].Level).size());
    if (view.backup) {
      const EffectSetting& was = view.backup->Effects[k];
      backupWidth =
          std::max(backupWidth, Word(was.Field).size() + 1 + ShownLevel(was.Level).size());
    }
  }
  // The level width is captured by value, so the loop above must have settled it before this
  // lambda is made. Justifying pads but does not cut, so a longer key would push its row out of
  // line.
  auto row = [levelWidth](const QString& key, const QString& field, const QString& level) {
    return key.leftJustified(25) + " " + field.leftJustified(5) + " " +
           level.rightJustified(levelWidth);
  };
  out += row("Key", "Field", "Level");
  if (view.backup) out += "   Backup";
  out += "\n";
  int differing = 0;
  for (const int k : EffectCatalogue::WindowOrder()) {
    const EffectSetting& now = view.game.Effects[k];
    out += row(KeyOf(k), Word(now.Field), ShownLevel(now.Level));
    if (view.backup) {
      const EffectSetting& was = view.backup->Effects[k];
      // The padding puts the marks in one column; rows without a mark lose it again in the
      // trimming loop below.
      out += "   " + (Word(was.Field) + " " + ShownLevel(was.Level)).leftJustified(backupWidth);
      // The mark follows the raw bytes, so a row can carry it while both sides show the same field
      // and level.
      if (Differs(view.game, *view.backup, k)) {
        out += " *";
        ++differing;
      }
    }
    while (out.endsWith(' ')) out.chop(1);
    out += "\n";
  }
  if (view.backup) {
    out += "\n" + QString::number(differing) +
           (differing == 1 ? " effect differs" : " effects differ") + " from the backup (*)\n";
  }
  return ConsoleBytes(out);
}

QByteArray FormatJson(const GameView& view) {
  QJsonArray effects;
  for (const int k : EffectCatalogue::WindowOrder()) {
    // The level is not sign-extended here: a stored 253 stays 253 where the table shows "-3 (byte
    // 253)".
    const EffectSetting& now = view.game.Effects[k];
    QJsonObject effect{{"key", KeyOf(k)},
                       {"field", Word(now.Field)},
                       {"level", now.Level},
                       {"offset", now.SitePos}};
    if (view.backup) {
      const EffectSetting& was = view.backup->Effects[k];
      effect.insert("original", QJsonObject{{"field", Word(was.Field)}, {"level", was.Level}});
    }
    effects.append(effect);
  }
  // A null "backupProblem" has two meanings, told apart by "backup": null there too means no
  // backup file, a path means the backup was compared. QJsonObject sorts its keys, so the order
  // written here is not the order in the text.
  const QJsonObject root{
      {"game", view.exePath},
      {"layout", LayoutBytes(view.game)},
      {"backup", view.backupPath.isEmpty() ? QJsonValue(QJsonValue::Null) : view.backupPath},
      {"backupProblem", view.backup || view.backupPath.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                 : view.backupProblem},
      {"effects", effects}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace orvandel::cli
