// The settings reader over arbitrary bytes: it must not crash, effects whose
// keys the text does not hold keep their settings exactly, and every effect
// ends as a plain std::string reading of its line says. The settings checker
// over the same bytes: it must not crash, and when it finds nothing the reader
// must have set exactly what the file's lines say when taken at their word.
#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/edit_state.h"
#include "core/effect_catalogue.h"
#include "reference_number.h"
#include "settings/settings_checker.h"
#include "settings/settings_reader.h"

namespace {

using orvandel::EffectSetting;

// Fields outside 0..3 and odd levels, so that any stray write shows.
EffectSetting Before(int k) { return {7 + k, -1000 - 7 * k, 4096 + 40 * k}; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

orvandel::ResearchField ReferenceField(std::string_view word) {
  if (word == "land") return 0;
  if (word == "naval") return 1;
  if (word == "infra") return 2;
  return 3;
}

EffectSetting ReferenceSetting(const std::string& text, std::string_view key, EffectSetting e) {
  const std::size_t found = text.find("\r\n" + std::string(key) + ";");
  if (found == std::string::npos) return e;
  std::string_view line(text);
  line.remove_prefix(found + 2);
  line = line.substr(0, std::min<std::size_t>(line.find("\r\n"), 1200));
  const std::string_view rest = line.substr(key.size() + 1);
  const std::size_t second = rest.find(';');
  e.Field = ReferenceField(Trimmed(rest.substr(0, second)));
  if (second == std::string_view::npos) {
    e.Level = 0;
    return e;
  }
  std::string_view levelText = rest.substr(second + 1);
  levelText = Trimmed(levelText.substr(0, levelText.find(';')));
  e.Level = orvandel::fuzz::ReferenceWholeNumber(levelText).value_or(0);
  return e;
}

using Effects = std::array<EffectSetting, orvandel::kEffectCount>;

// The line that starts at `begin` as a text editor shows it, and where the
// next one starts: CR LF, LF alone and CR alone each end a line.
std::string_view EditorLine(std::string_view bytes, std::size_t& begin) {
  std::size_t end = bytes.find_first_of("\r\n", begin);
  if (end == std::string_view::npos) end = bytes.size();
  const std::string_view line = bytes.substr(begin, end - begin);
  begin = bytes.substr(end).starts_with("\r\n") ? end + 2 : end + 1;
  return line;
}

int EditorLineCount(std::string_view bytes) {
  int count = 0;
  for (std::size_t begin = 0; begin <= bytes.size(); ++count) EditorLine(bytes, begin);
  return count;
}

// What a file's lines say to someone who reads them at their word in a text
// editor: lines end as EditorLine says, the first line and those
// after a zero byte count too, and each line that starts with "key;" sets its
// effect, a later line overriding an earlier one. Nothing when a key line says
// something that cannot be taken as written: a field word other than the four,
// a level that is no whole number or beyond the window's limit, or a line
// longer than the reader reads.
std::optional<Effects> PlainReading(std::string_view bytes, Effects effects) {
  static const std::array<std::string, orvandel::kEffectCount> keys = [] {
    std::array<std::string, orvandel::kEffectCount> made;
    for (int k = 0; k < orvandel::kEffectCount; ++k) {
      made[k] = std::string(orvandel::EffectCatalogue::Record(k).settingsKey) + ";";
    }
    return made;
  }();
  for (std::size_t begin = 0; begin <= bytes.size();) {
    const std::string_view line = EditorLine(bytes, begin);
    for (int k = 0; k < orvandel::kEffectCount; ++k) {
      const std::string& key = keys[k];
      if (!line.starts_with(key)) continue;
      if (line.size() > 1200) return std::nullopt;
      const std::string_view rest = line.substr(key.size());
      const std::size_t second = rest.find(';');
      const std::string_view word = Trimmed(rest.substr(0, second));
      const auto fieldWords = {"land", "naval", "infra", "trade"};
      const auto found = std::find(fieldWords.begin(), fieldWords.end(), word);
      if (found == fieldWords.end()) return std::nullopt;
      EffectSetting& effect = effects[k];
      effect.Field = static_cast<orvandel::ResearchField>(found - fieldWords.begin());
      effect.Level = 0;
      if (second == std::string_view::npos) continue;
      std::string_view levelText = rest.substr(second + 1);
      levelText = Trimmed(levelText.substr(0, levelText.find(';')));
      if (levelText.empty()) continue;
      const std::optional<std::int32_t> level = orvandel::fuzz::ReferenceWholeNumber(levelText);
      const std::int32_t limit = effect.Field <= 1 ? 60 : 10;
      if (!level || *level < 0 || *level > limit) return std::nullopt;
      effect.Level = *level;
    }
  }
  return effects;
}

void CheckTheChecker(std::string_view bytes, const Effects& before, const Effects& loaded) {
  const QByteArray content(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const std::vector<orvandel::SettingsFinding> findings = orvandel::CheckSettingsText(content);
  const int lines = EditorLineCount(bytes);
  int previous = 0;
  for (const orvandel::SettingsFinding& finding : findings) {
    if (finding.line < previous || finding.line > lines || finding.message.isEmpty()) {
      std::fprintf(stderr, "finding out of line order or empty: %d after %d of %d lines\n",
                   finding.line, previous, lines);
      std::abort();
    }
    previous = finding.line;
  }
  if (!findings.empty()) return;

  const std::optional<Effects> said = PlainReading(bytes, before);
  if (!said) {
    std::fprintf(stderr, "no findings, but a key line cannot be taken at its word\n");
    std::abort();
  }
  for (int k = 0; k < orvandel::kEffectCount; ++k) {
    const EffectSetting& want = (*said)[k];
    const EffectSetting& got = loaded[k];
    if (!(got == want)) {
      std::fprintf(stderr,
                   "no findings, but effect %d loaded %d/%d/%d where the file says %d/%d/%d\n", k,
                   got.Field, got.Level, got.SitePos, want.Field, want.Level, want.SitePos);
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* const bytes = reinterpret_cast<const char*>(data);
  orvandel::EditState state;
  for (int k = 0; k < orvandel::kEffectCount; ++k) state.Effects[k] = Before(k);
  const Effects before = state.Effects;

  orvandel::TakeSettingsText(state, QByteArray(bytes, static_cast<qsizetype>(size)));

  const std::string text(bytes, std::find(bytes, bytes + size, '\0'));
  if (std::string_view(state.SettingsText.constData(), state.SettingsText.size()) != text) {
    std::fprintf(stderr, "SettingsText is not the text up to the first zero byte\n");
    std::abort();
  }
  for (int k = 0; k < orvandel::kEffectCount; ++k) {
    const std::string_view key = orvandel::EffectCatalogue::Record(k).settingsKey;
    const EffectSetting want = ReferenceSetting(text, key, Before(k));
    const EffectSetting& got = state.Effects[k];
    if (!(got == want)) {
      std::fprintf(stderr, "effect %d (%.*s): got %d/%d/%d, want %d/%d/%d\n", k,
                   static_cast<int>(key.size()), key.data(), got.Field, got.Level, got.SitePos,
                   want.Field, want.Level, want.SitePos);
      std::abort();
    }
  }
  CheckTheChecker(std::string_view(bytes, size), before, state.Effects);
  return 0;
}
