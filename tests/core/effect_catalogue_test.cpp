/*
 * Holds the effect catalogue's tables to literal values and to each other. The window order is a
 * list of effect numbers that Record resolves, so it can be walked in step with Groups.
 */
#include "core/effect_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orvandel {
namespace {

TEST(EffectCatalogue, WindowOrderWalksGroupsTopRowFirst) {
  const std::array<int, kEffectCount> expected{21, 22, 23, 24, 8, 10, 19, 25, 17, 16, 18, 20, 13,
                                               3,  4,  5,  6,  7, 0,  1,  2,  9,  11, 12, 14, 15};
  EXPECT_EQ(EffectCatalogue::WindowOrder(), expected);

  // Consecutive effects of the window order share a group, rows counting up.
  const auto& order = EffectCatalogue::WindowOrder();
  // Shared by all groups: each takes up where the previous one stopped, so groups out of sequence
  // fail too.
  size_t position = 0;
  for (const EffectGroup& group : EffectCatalogue::Groups()) {
    int row = 1;
    while (position < order.size() &&
           EffectCatalogue::Record(order[position]).groupBox == group.groupBox) {
      EXPECT_EQ(EffectCatalogue::Record(order[position]).row, row++);
      ++position;
    }
    // A row still at 1 means that no effect matched this group at the current position; three
    // matches would leave 4.
    EXPECT_GT(row, 1) << group.groupBox;
  }
  EXPECT_EQ(position, order.size());
}

TEST(EffectCatalogue, NoKeyIsThePrefixOfAnotherAndControlsAreUnique) {
  std::set<std::string_view> controls;
  for (const EffectRecord& a : EffectCatalogue::Records()) {
    for (const EffectRecord& b : EffectCatalogue::Records()) {
      // Compares addresses, not keys, so two records with equal keys still fail.
      if (&a != &b) {
        EXPECT_FALSE(b.settingsKey.starts_with(a.settingsKey)) << a.settingsKey;
      }
    }
    // One set takes all three kinds of control, so a name shared between kinds fails as well.
    EXPECT_TRUE(controls.insert(a.fieldBox).second);
    EXPECT_TRUE(controls.insert(a.levelBox).second);
    EXPECT_TRUE(controls.insert(a.labelControl).second);
    // A field box and its level box carry the same number.
    EXPECT_EQ(a.fieldBox.substr(8), a.levelBox.substr(8));
  }
}

TEST(EffectCatalogue, ControlsLeadToTheirRowsEffect) {
  EXPECT_EQ(EffectCatalogue::Record(21).fieldBox, "ComboBox4");
  EXPECT_EQ(EffectCatalogue::Record(0).levelBox, "SpinEdit27");
  // Labels do not follow the box numbers on every row.
  EXPECT_EQ(EffectCatalogue::Record(21).labelControl, "Label3");
  // Effect 21 pairs ComboBox4 with Label3, while Label4 belongs to effect 20.
  EXPECT_EQ(EffectCatalogue::Record(20).labelControl, "Label4");
  EXPECT_EQ(EffectCatalogue::Record(11).settingsKey, "IncreaseSeaSightrange");
}

}  // namespace
}  // namespace orvandel
