#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/edit_state.h"

namespace orvandel {

struct EffectRecord {
  std::string_view settingsKey;
  std::string_view label;
  std::string_view groupBox;
  int row;  // 1 is the top row of its group
  std::string_view fieldBox;
  std::string_view levelBox;
  std::string_view labelControl;
  int windowPosition;
};

struct EffectGroup {
  std::string_view groupBox;
  std::string_view caption;
};

// The 26 effects by effect index (the order of the check sites in the image)
// and how the window shows them.
class EffectCatalogue {
 public:
  static const std::array<EffectRecord, kEffectCount>& Records();
  static const EffectRecord& Record(int effectIndex);
  // Effect indexes in window order: groups in window order, rows top down.
  static const std::array<int, kEffectCount>& WindowOrder();
  // The six groups in window order.
  static const std::array<EffectGroup, 6>& Groups();
};

}  // namespace orvandel
