// "Back up this game…": offered only while the backup is no copy of the game,
// when the greyed restore says why; afterwards the backup is the game's.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "editor_fixture.h"
#include "form_menu.h"

namespace orvandel::testing {
namespace {

const QString kSave = "&Save settings…";
const QString kReset = "Reset to the &original settings";
const QString kRestore = "&Restore the original game…";
const QString kBackUp = "&Back up this game…";

class BackUpTest : public EditorTest {
 protected:
  const QAction* RestoreAction() const { return form->findChild<QAction*>("RestoreOriginalGame"); }
  bool BackUpOffered() const {
    const QAction* backUp = form->findChild<QAction*>("BackUpThisGame");
    return backUp && form->actions().contains(backUp) && backUp->isEnabled();
  }

  // The game after an update: its backup is the older game.
  const ImagePlan gamePlan = WithSite(RealisticPlan(), kMerchants, kNaval, 12);
  const QByteArray older = BuildImage(RealisticPlan(false, 1'200'000));
};

TEST_F(BackUpTest, OfferedOnlyWhileTheBackupIsNoCopyOfTheGameWhoseRestoreSaysWhy) {
  QByteArray oneByteOff = BuildImage(RealisticPlan());
  oneByteOff[100] = static_cast<char>(oneByteOff[100] ^ 1);
  const QString noCopy = "EU2.backup.exe is no copy of this game: ";
  struct Case {
    const char* what;
    QByteArray backup;
    QString why;  // empty where the backup is a copy
  };
  const Case cases[] = {
      {"the game's own bytes", BuildImage(gamePlan), {}},
      {"a copy with other settings", BuildImage(RealisticPlan()), {}},
      {"an older game of another size", older, noCopy + "the sizes differ"},
      {"a byte off outside the sites", oneByteOff,
       noCopy + "1 byte differs outside the check sites"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backup = c.backup;
    Start(gamePlan);
    const auto expectOffer = [&] {
      EXPECT_EQ(BackUpOffered(), !c.why.isEmpty());
      EXPECT_EQ(RestoreAction()->statusTip(), c.why);
      EXPECT_EQ(RestoreAction()->whatsThis(), c.why);
      if (!c.why.isEmpty()) {
        EXPECT_FALSE(RestoreAction()->isEnabled());
      }
    };
    // As the start-up found it, then as the menu finds it.
    expectOffer();
    const MenuSeen seen = RightClick(form->LabelOf(kArtillery));
    expectOffer();
    EXPECT_EQ(seen.items, (c.why.isEmpty() ? QStringList{kSave, kReset, kRestore}
                                           : QStringList{kSave, kReset, kRestore, kBackUp}));
    EXPECT_EQ(seen.enabled.contains(kBackUp), !c.why.isEmpty());
  }
  // Gone meanwhile: nothing to keep, and the restore is greyed for no such reason.
  ASSERT_TRUE(QFile::remove(Path("EU2.backup.exe")));
  EXPECT_EQ(RightClick(form->LabelOf(kArtillery)).items, (QStringList{kSave, kReset, kRestore}));
  EXPECT_FALSE(BackUpOffered());
  EXPECT_EQ(RestoreAction()->statusTip(), QString());
  EXPECT_EQ(RestoreAction()->whatsThis(), QString());
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(BackUpTest, ChosenItKeepsTheOldBackupAndTheMarksAndRestoreFollowTheNewOne) {
  backup = older;
  Start(gamePlan);
  const QByteArray taken = "another file";
  ASSERT_TRUE(WriteFile(Path("EU2.backup-1.exe"), taken));
  // As an installed program adds its own item after the form's.
  form->addAction("&Choose game folder…");

  const MenuSeen seen = RightClick(form->LabelOf(kArtillery), kBackUp);
  EXPECT_EQ(seen.items, (QStringList{kSave, kReset, kRestore, kBackUp, "&Choose game folder…"}));
  ASSERT_TRUE(WaitFor([this] { return !recorder.messages.isEmpty(); }));
  EXPECT_EQ(recorder.messages,
            QStringList{"Information: The old EU2.backup.exe is kept as EU2.backup-2.exe, and "
                        "EU2.backup.exe is now a copy of this game."});
  EXPECT_EQ(ReadFile(Path("EU2.backup-2.exe")), older);
  EXPECT_EQ(ReadFile(Path("EU2.backup-1.exe")), taken);
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);

  // A copy of the game as it is: nothing to restore or reset, and no reason.
  EXPECT_FALSE(BackUpOffered());
  EXPECT_EQ(RestoreAction()->statusTip(), QString());
  EXPECT_EQ(RightClick(form->LabelOf(kArtillery)).enabled,
            (QStringList{kSave, "&Choose game folder…"}));

  // The window's apply changes the game: the backup's settings mark the row,
  // and the restore is offered.
  QTest::keyClick(Field(kMerchants), Qt::Key_T);
  EXPECT_EQ(form->LabelOf(kMerchants)->toolTip(), "Original game: naval 12");
  recorder.messages.clear();
  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  EXPECT_EQ(recorder.messages, QStringList{"Information: EU2.exe modified succesfuly!"});
  const MenuSeen after = RightClick(form->LabelOf(kArtillery));
  EXPECT_TRUE(after.enabled.contains(kRestore));
  EXPECT_TRUE(after.enabled.contains(kReset));
  EXPECT_FALSE(after.items.contains(kBackUp));
}

}  // namespace
}  // namespace orvandel::testing
