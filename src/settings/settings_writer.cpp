#include "settings/settings_writer.h"

#include "core/effect_catalogue.h"

namespace orvandel {

QByteArray WriteSettingsText(const std::array<EffectSetting, kEffectCount>& effects,
                             QByteArrayView title) {
  QByteArray text;
  // A title with a line break of its own would turn its second half into a line;
  // one with a zero byte would end the text the reader keeps before any line.
  for (const char c : title) text += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
  text += "\r\n";
  for (const int k : EffectCatalogue::WindowOrder()) {
    const std::string_view key = EffectCatalogue::Record(k).settingsKey;
    text += QByteArrayView(key.data(), static_cast<qsizetype>(key.size()));
    text += ';';
    const std::string_view word = FieldWord(effects[k].Field);
    text += QByteArrayView(word.data(), static_cast<qsizetype>(word.size()));
    text += ';';
    text += QByteArray::number(effects[k].Level & 0xFF);
    text += "\r\n";
  }
  return text;
}

}  // namespace orvandel
