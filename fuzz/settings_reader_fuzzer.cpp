// The settings reader over arbitrary bytes: it must not crash, effects whose
// keys the text does not hold keep their settings exactly, and every effect
// ends as a plain std::string reading of its line says.
#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/edit_state.h"
#include "core/effect_catalogue.h"
#include "reference_number.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* const bytes = reinterpret_cast<const char*>(data);
  orvandel::EditState state;
  for (int k = 0; k < orvandel::kEffectCount; ++k) state.Effects[k] = Before(k);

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
  return 0;
}
