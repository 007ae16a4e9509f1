// The field boxes' lists for a screen reader, on the offscreen platform: what
// the AT-SPI test cannot see, as it makes each list by asking for it.
#include <QAbstractItemView>

#include "core/effect_catalogue.h"
#include "editor_fixture.h"

namespace orvandel::testing {
namespace {

using AccessibleListTest = EditorTest;

TEST_F(AccessibleListTest, AListOpenedByThePlayerIsNamedAndNoneIsMadeBefore) {
  Start();
  for (int k = 0; k < kEffectCount; ++k) {
    EXPECT_EQ(Field(k)->findChild<QAbstractItemView*>(), nullptr) << "list " << k << " made early";
  }
  const int k = EffectCatalogue::WindowOrder().front();
  QComboBox* box = Field(k);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([&] { return box->view()->isVisible(); }));
  EXPECT_EQ(box->view()->accessibleName(),
            QString::fromLatin1(EffectCatalogue::Record(k).label.data()) + " research fields");
  box->hidePopup();
}

}  // namespace
}  // namespace orvandel::testing
