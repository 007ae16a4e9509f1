#pragma once

#include <cstdint>

#include "core/edit_state.h"
#include "image_builder.h"

namespace orvandel::testing {

// Effects the window tests use, by effect index.
inline constexpr int kArtillery = 0;      // ComboBox27, SpinEdit27
inline constexpr int kShipyards = 13;     // ComboBox8, SpinEdit8
inline constexpr int kMerchants = 21;     // first in window order; ComboBox4, SpinEdit4
inline constexpr int kTradingPosts = 22;  // ComboBox5, SpinEdit5

}  // namespace orvandel::testing
