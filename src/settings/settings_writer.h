#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>

#include "core/edit_state.h"

namespace orvandel {

// A settings file that gives back exactly these settings when read: the title
// line, then "Key;field;level" for all 26 effects in window order, levels as
// the game stores them (0..255), every line ending in CR LF.
QByteArray WriteSettingsText(const std::array<EffectSetting, kEffectCount>& effects,
                             QByteArrayView title);

}  // namespace orvandel
