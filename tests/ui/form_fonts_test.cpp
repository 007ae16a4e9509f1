// The form's font families against what the system has installed.
#include "ui/form_fonts.h"

#include <gtest/gtest.h>

namespace orvandel::testing {
namespace {

TEST(FormFontTest, AsksForTheFirstInstalledFamilyOfTheFormsList) {
  // The form's own family where the system has it, in any case of letters.
  EXPECT_EQ(FormFont("Arial", {"DejaVu Sans", "arial"}).families(), QStringList{"Arial"});
  // A missing family gives way to the first installed stand-in.
  EXPECT_EQ(FormFont("MS Sans Serif", {"DejaVu Sans", "Liberation Sans"}).families(),
            QStringList{"Liberation Sans"});
  // With none installed the whole list stays, for the system to match.
  EXPECT_EQ(FormFont("MS Sans Serif", {}).families(),
            (QStringList{"MS Sans Serif", "Liberation Sans", "DejaVu Sans"}));
  EXPECT_EQ(FormFont("Arial", {}).pointSize(), 8);
}

TEST(FormFontTest, InstalledFamiliesAreNamedWithoutFoundry) {
  const QStringList installed = InstalledFamilies();
  ASSERT_FALSE(installed.isEmpty());
  for (const QString& family : installed)
    EXPECT_FALSE(family.contains(" [")) << family.toStdString();
}

}  // namespace
}  // namespace orvandel::testing
