// "&Load settings": the open dialog driven by the test, and the refill.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "editor_fixture.h"

namespace orvandel::testing {
namespace {

// Types a name into the dialog's file name field and opens it, as a user does.
void Choose(QFileDialog* dialog, const QString& name) {
  // This is Qt's internal name for the field in its own dialog; a native dialog has no such child.
  auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(field, nullptr);
  field->setText(name);
  // The dialog's own accept is protected; QDialog's is what its Open button calls.
  static_cast<QDialog*>(dialog)->accept();
}

class LoadSettingsTest : public EditorTest {
 protected:
  // Merchants: infra 7. Trading posts: trade 10. Shipyards: land 0.
  void SetUp() override {
    EditorTest::SetUp();
    // WithSite returns the changed plan, so each result has to be passed on to the next call.
    ImagePlan image = WithSite(RealisticPlan(), kMerchants, kInfra, 7);
    image = WithSite(image, kTradingPosts, kTrade, 10);
    Start(WithSite(image, kShipyards, kLand, 0));
  }
  // The click returns only after the modal dialog has closed, so a test must register its
  // WhenModalOpens handler first.
  void ClickLoad() { QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton); }
  QString WriteSettings(const QString& name, const QByteArray& text) {
    const QString path = Path(name);
    // A fatal ASSERT_TRUE would not compile here, as the function returns a value.
    EXPECT_TRUE(WriteFile(path, text));
    return path;
  }
};

TEST_F(LoadSettingsTest, ChosenFileRefillsTheWindowWithLimitedLevels) {
  // The first line is a title and sets nothing. Of the levels, 50 fits naval, 15 is cut to trade's
  // 10 and -3 is raised to 0.
  const QString path = WriteSettings("campaign.ksr",
                                     "My campaign\r\n"
                                     "AllowMerchants;naval;50\r\n"
                                     "AllowTradingPosts;trade;15\r\n"
                                     "AllowShipyard;land;-3\r\n");
  // A copy, so the refill cannot change what the loop below compares with.
  const auto before = form->State().Effects;
  QStringList filters;
  QString suffix, directory;
  QFileDialog::FileMode mode{};
  WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
    // Read before Choose accepts the dialog, and kept in locals because the checks run after it
    // has closed.
    filters = dialog->nameFilters();
    suffix = dialog->defaultSuffix();
    mode = dialog->fileMode();
    directory = dialog->directory().absolutePath();
    Choose(dialog, path);
  });
  ClickLoad();

  EXPECT_EQ(filters, QStringList{"KSR files (*.ksr)"});
  EXPECT_EQ(suffix, "ksr");
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_EQ(directory, QDir(game.path()).absolutePath());
  EXPECT_TRUE(recorder.messages.isEmpty());

  // A fill never resets: infra 7 becomes naval 50 with the maximum 60.
  EXPECT_EQ(Field(kMerchants)->currentText(), "naval");
  EXPECT_EQ(Level(kMerchants)->Text(), "50");
  EXPECT_EQ(Effect(kMerchants).Level, 50);
  EXPECT_EQ(Level(kMerchants)->Maximum(), 60);
  EXPECT_EQ(Level(kTradingPosts)->Text(), "10");
  EXPECT_EQ(Effect(kTradingPosts).Level, 10);
  EXPECT_EQ(Level(kShipyards)->Text(), "0");
  EXPECT_EQ(Effect(kShipyards).Level, 0);
  for (int k = 0; k < kEffectCount; ++k) {
    // These three have lines in the file; every other effect must keep both its field and its
    // level.
    if (k == kMerchants || k == kTradingPosts || k == kShipyards) continue;
    EXPECT_EQ(Effect(k), before[k]) << "effect " << k << " is not in the file";
  }
  EXPECT_TRUE(form->isVisible());
}

TEST_F(LoadSettingsTest, DialogOffersTheLastFileAndCancelChangesNothing) {
  // Loading once gives the second dialog a last file to offer, and puts Merchants at 3.
  const QString first = WriteSettings("first.ksr", "x\r\nAllowMerchants;land;3\r\n");
  WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) { Choose(dialog, first); });
  ClickLoad();
  ASSERT_EQ(Level(kMerchants)->Text(), "3");

  // Text that a refill would replace shows whether the window was filled again.
  Level(kMerchants)->setFocus();
  QTest::keyClick(Level(kMerchants), Qt::Key_A, Qt::ControlModifier);
  // Typing counts at once, so the effect is 4 before the dialog opens and must still be 4 after
  // the cancel.
  QTest::keyClicks(Level(kMerchants), "+4");
  QStringList offered;
  WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
    // Read before the reject, while the selection is still the one the program made.
    offered = dialog->selectedFiles();
    dialog->reject();
  });
  ClickLoad();
  EXPECT_EQ(offered, QStringList{first});
  EXPECT_EQ(Level(kMerchants)->Text(), "+4");
  EXPECT_EQ(Effect(kMerchants).Level, 4);
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(LoadSettingsTest, TypedNameWithoutExtensionGetsKsr) {
  WriteSettings("typed.ksr", "x\r\nAllowTradingPosts;infra;2\r\n");
  // Only "typed" is entered, so the file is found only if the dialog adds the suffix and looks in
  // the folder it opened in.
  WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) { Choose(dialog, "typed"); });
  ClickLoad();
  EXPECT_EQ(Field(kTradingPosts)->currentText(), "infra");
  EXPECT_EQ(Effect(kTradingPosts).Level, 2);
}

TEST_F(LoadSettingsTest, FileThatVanishesAfterTheDialogIsReportedAndTheWindowStaysOpen) {
  const QString path = WriteSettings("gone.ksr", "x\r\nAllowMerchants;land;3\r\n");
  const auto before = form->State().Effects;
  WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
    // The file must still exist when the dialog checks the name, so it is removed on fileSelected,
    // which comes after that check and before the program reads the file. Connecting has to
    // precede Choose, whose accept emits the signal.
    QObject::connect(dialog, &QFileDialog::fileSelected, [path] { QFile::remove(path); });
    Choose(dialog, path);
  });
  ClickLoad();
  EXPECT_EQ(recorder.messages, QStringList{"Error: File " + path + " not found"});
  // A load that went through would have left Merchants with land 3; the failed one keeps infra 7,
  // in the state and in the box.
  EXPECT_EQ(form->State().Effects, before);
  EXPECT_EQ(Level(kMerchants)->Text(), "7");
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->State().Started);
}

}  // namespace
}  // namespace orvandel::testing
