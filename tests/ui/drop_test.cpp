// A settings file dropped on the window loads as "&Load settings" loads it.
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "editor_fixture.h"

namespace orvandel::testing {
namespace {

class DropTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Start(WithSite(RealisticPlan(), kMerchants, kInfra, 7));
  }
  // Drags `files` onto `target` and drops them there when the window takes
  // them; true when it took them.
  bool Drop(QWidget* target, const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    // A file manager offers the path as text too.
    data.setText(files.join('\n'));
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), enter.dropAction(), &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
    return true;
  }
};

TEST_F(DropTest, AKsrFileDroppedAnywhereLoadsAsLoadSettingsDoes) {
  ASSERT_TRUE(WriteFile(Path("a.ksr"), "x\r\nAllowMerchants;naval;75\r\n"));
  ASSERT_TRUE(WriteFile(Path("B.KSR"), "x\r\nAllowMerchants;trade;4\r\n"));
  ASSERT_TRUE(WriteFile(Path("c.ksr"), "x\r\nAllowMerchants;land;9\r\n"));
  EXPECT_TRUE(Drop(form->LabelOf(kMerchants), {Path("a.ksr")}));
  // Refilled by the window's rules: naval's levels end at 60.
  EXPECT_EQ(Field(kMerchants)->currentText(), "naval");
  EXPECT_EQ(Level(kMerchants)->Text(), "60");
  EXPECT_EQ(form->State().SettingsText, "x\r\nAllowMerchants;naval;75\r\n");
  EXPECT_TRUE(Drop(Control<QGroupBox>("GroupBox6"), {Path("B.KSR")}));
  EXPECT_EQ(Field(kMerchants)->currentText(), "trade");
  // Onto a level box: the file loads; the box's text stays.
  QWidget* levelText = Level(kShipyards)->findChild<QLineEdit*>();
  const QString shipyards = Level(kShipyards)->Text();
  EXPECT_TRUE(Drop(levelText, {Path("c.ksr")}));
  EXPECT_EQ(Level(kMerchants)->Text(), "9");
  EXPECT_EQ(Level(kShipyards)->Text(), shipyards);
  EXPECT_TRUE(recorder.messages.isEmpty());

  // A file gone by the time it is read: the message "&Load settings" shows.
  EXPECT_TRUE(Drop(form.get(), {Path("gone.ksr")}));
  EXPECT_EQ(recorder.messages, QStringList{"Error: File " + Path("gone.ksr") + " not found"});
  EXPECT_EQ(Level(kMerchants)->Text(), "9");
  EXPECT_TRUE(form->isVisible());
}

TEST_F(DropTest, AFileThatCannotBeLoadedTellsItsPathAndWhyBehindTheFormsText) {
  EXPECT_TRUE(Drop(form.get(), {Path("Gone.ksr")}));
  EXPECT_EQ(recorder.messages, QStringList{"Error: File " + Path("Gone.ksr") + " not found"});
  ASSERT_EQ(recorder.details.size(), 1);
  const QString prefix = "File: " + QDir::toNativeSeparators(Path("Gone.ksr")) + "\nReason: ";
  EXPECT_TRUE(recorder.details[0].startsWith(prefix) && recorder.details[0].size() > prefix.size())
      << recorder.details[0].toStdString();
}

TEST_F(DropTest, AnythingElseIsNotTaken) {
  ASSERT_TRUE(WriteFile(Path("a.ksr"), "x\r\nAllowMerchants;naval;5\r\n"));
  ASSERT_TRUE(WriteFile(Path("notes.txt"), "x\r\nAllowMerchants;naval;5\r\n"));
  const QStringList refused[] = {
      {Path("notes.txt")}, {Path("EU2.exe")}, {Path("a.ksr"), Path("a.ksr")}};
  for (const QStringList& files : refused) {
    SCOPED_TRACE(files.join(' ').toStdString());
    EXPECT_FALSE(Drop(form->LabelOf(kMerchants), files));
    EXPECT_FALSE(Drop(form.get(), files));
  }
  EXPECT_EQ(Field(kMerchants)->currentText(), "infra");
  EXPECT_EQ(Level(kMerchants)->Text(), "7");
  EXPECT_TRUE(recorder.messages.isEmpty());
}

}  // namespace
}  // namespace orvandel::testing
