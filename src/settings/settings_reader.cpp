/*
 * Turns the bytes of a settings file into the Field and Level of the effects in an EditState.
 * LoadSettings fetches the bytes and hands them to TakeSettingsText, which keeps the text and
 * then, for each catalogue key, finds that key's line and parses it straight into the effect. The
 * text is searched once per key rather than walked line by line, so lines with unknown keys are
 * passed over silently.
 */
#include "settings/settings_reader.h"

#include <QFileInfo>
#include <algorithm>
#include <string_view>

#include "core/effect_catalogue.h"
#include "files/paths.h"
#include "files/stream_file.h"
#include "files/whole_read.h"
#include "settings/whole_number.h"

namespace orvandel {

QByteArrayView TrimControls(QByteArrayView text) {
  // Without the cast, bytes above 127 would be negative where char is signed and would count as
  // blank.
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.isEmpty() && isBlank(text.front())) text = text.sliced(1);
  while (!text.isEmpty() && isBlank(text.back())) text.chop(1);
  return text;
}

Result<QByteArray> ReadSettingsFile(const QString& path) {
  if (!IsExistingFile(path)) {
    return Status(Status::Kind::kSettingsMissing, path,
                  QFileInfo(path).isDir() ? "Is a directory" : "No such file or directory");
  }
  return ReadWholeFile(path);
}

Result<QByteArray> ReadSettingsInput(const QString& path) {
  if (IsStreamName(path)) return ReadStream(path);
  return ReadSettingsFile(path);
}

bool LoadSettings(EditState& state, const QString& path, Reporter& reporter) {
  const Result<QByteArray> content = ReadSettingsFile(path);
  if (!content) {
    reporter.Fail(content.status());
    return false;
  }
  TakeSettingsText(state, *content);
  return true;
}

void TakeSettingsText(EditState& state, const QByteArray& content) {
  const qsizetype nul = content.indexOf('\0');
  state.SettingsText = nul < 0 ? content : content.left(nul);

  for (int k = 0; k < kEffectCount; ++k) {
    EffectSetting& effect = state.Effects[k];
    // An absent key gives an empty line, which has no semicolon, so the effect keeps the field and
    // level it had.
    ParseSettingsLine(FindSettingsLine(state.SettingsText, EffectCatalogue::Record(k).settingsKey),
                      effect.Field, effect.Level);
  }
}

QByteArray FindSettingsLine(const QByteArray& settingsText, std::string_view key) {
  // The CR LF ties the key to the start of a line, so a key at the very start of the text is not
  // found. Where a key is repeated, the first match wins.
  const QByteArray search = "\r\n" + QByteArray(key.data(), key.size()) + ";";
  const qsizetype found = settingsText.indexOf(search);
  if (found < 0) return {};
  const qsizetype begin = found + 2;
  const qsizetype end = settingsText.indexOf("\r\n", begin);
  const qsizetype length = (end < 0 ? settingsText.size() : end) - begin;
  return settingsText.mid(begin, std::min(length, kSettingsLineLimit));
}

void ParseSettingsLine(QByteArrayView line, ResearchField& field, std::int32_t& level) {
  const qsizetype firstSemicolon = line.indexOf(';');
  if (firstSemicolon < 0) return;
  const QByteArrayView rest = line.sliced(firstSemicolon + 1);
  const qsizetype second = rest.indexOf(';');
  if (second < 0) {
    field = FieldFromWord(TrimControls(rest));
    level = 0;
    return;
  }
  // For example, "K;naval; $1F ;note" gives naval and 31, while "K;naval;12a" gives naval and 0.
  field = FieldFromWord(TrimControls(rest.first(second)));
  QByteArrayView levelText = rest.sliced(second + 1);
  const qsizetype third = levelText.indexOf(';');
  if (third >= 0) levelText = levelText.first(third);
  levelText = TrimControls(levelText);
  level = ReadWholeNumber(std::string_view(levelText.data(), levelText.size())).value_or(0);
}

ResearchField FieldFromWord(QByteArrayView word) {
  for (const ResearchField field : {kLand, kNaval, kInfra}) {
    if (word == QByteArrayView(kFieldWords[static_cast<std::size_t>(field)])) return field;
  }
  return kTrade;
}

}  // namespace orvandel
