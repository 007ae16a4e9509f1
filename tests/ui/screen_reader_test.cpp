// What a screen reader hears of the built program on a real X server: the
// accessibility tree read back over AT-SPI, as an assistive program reads it,
// on a private session bus.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/edit_state.h"
#include "core/effect_catalogue.h"
#include "image_builder.h"
#include "qt_printers.h"
#include "real_x_fixture.h"

namespace orvandel::testing {
namespace {

// Debian's own Python, which has the AT-SPI bindings (python3-gi,
// gir1.2-atspi-2.0); another python3 on PATH may not.
constexpr const char* kPython = "/usr/bin/python3";

// One accessible object as the dump script reports it.
struct Node {
  QList<int> path;  // child indexes from the application down
  QString role;
  QString name;
  QString description;
  std::optional<QString> text;
  std::optional<double> value, minimum, maximum;
  QJsonObject relations;  // relation name: indexes of its targets in the tree
  QStringList states;

  bool IsChildOf(const Node& parent) const {
    return path.size() == parent.path.size() + 1 && path.mid(0, parent.path.size()) == parent.path;
  }
  bool IsBelow(const Node& ancestor) const {
    return path.size() > ancestor.path.size() && path.mid(0, ancestor.path.size()) == ancestor.path;
  }
  bool Relates(const QString& relation, int target) const {
    return relations.value(relation).toArray().contains(target);
  }
};

std::vector<Node> ParseTree(const QByteArray& json) {
  std::vector<Node> tree;
  for (const QJsonValue& item : QJsonDocument::fromJson(json).array()) {
    const QJsonObject object = item.toObject();
    Node node;
    for (const QJsonValue& index : object.value("path").toArray()) node.path << index.toInt();
    node.role = object.value("role").toString();
    node.name = object.value("name").toString();
    node.description = object.value("description").toString();
    if (object.contains("text")) node.text = object.value("text").toString();
    if (object.contains("value")) {
      node.value = object.value("value").toDouble();
      node.minimum = object.value("minimum").toDouble();
      node.maximum = object.value("maximum").toDouble();
    }
    node.relations = object.value("relations").toObject();
    for (const QJsonValue& state : object.value("states").toArray())
      node.states << state.toString();
    tree.push_back(node);
  }
  return tree;
}

// Indexes of the nodes that match, in tree order.
std::vector<int> Find(const std::vector<Node>& tree,
                      const std::function<bool(const Node&)>& match) {
  std::vector<int> found;
  for (int i = 0; i < static_cast<int>(tree.size()); ++i) {
    if (match(tree[i])) found.push_back(i);
  }
  return found;
}

QString FieldWord(int field) {
  return QString::fromLatin1(kFieldWords[static_cast<std::size_t>(field)].data());
}
QString Text(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Each effect gets its own field and level, so that a box read from the wrong
// row shows: fields in turn, levels spread over each field's range.
int PlannedField(int k) { return (k + k / 4) % 4; }
int PlannedLevel(int k) { return (k * 7 + 1) % (LevelMaximum(ResearchField(PlannedField(k))) + 1); }

ImagePlan Plan() {
  ImagePlan plan = RealisticPlan();
  for (int k = 0; k < kEffectCount; ++k) {
    plan = WithSite(plan, k, PlannedField(k), static_cast<std::uint8_t>(PlannedLevel(k)));
  }
  return plan;
}

// A few rows the original game has otherwise: the window marks them.
constexpr int kMarkedRows[] = {0, 9, 21};
int OriginalField(int k) { return (PlannedField(k) + 1) % 4; }
constexpr int kOriginalLevel = 3;

ImagePlan OriginalPlan() {
  ImagePlan plan = Plan();
  for (const int k : kMarkedRows) plan = WithSite(plan, k, OriginalField(k), kOriginalLevel);
  return plan;
}

class ScreenReaderTest : public RealXFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFile::exists(kPython)) << kPython << " is missing";
    for (const char* tool : {"dbus-daemon", "dbus-send"}) {
      ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
          << tool << " is missing; scripts/install-deps installs it";
    }
    RealXFixture::SetUp();
    if (HasFatalFailure()) return;
    StartSessionBus();
  }

  // The program first, while the bus it talks to is still there.
  void TearDown() override {
    program.reset();
    bus.reset();
  }

  // A private session bus with the accessibility bus started, as on a
  // desktop: Qt looks for it as the program starts. Both end with the test.
  void StartSessionBus() {
    // The accessibility bus's socket goes to the runtime folder.
    ASSERT_TRUE(runtime.isValid());
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    bus = std::make_unique<Child>(
        "dbus-daemon", QStringList{"--session", "--nofork", "--print-address=1"}, environment);
    QProcess& daemon = bus->Process();
    ASSERT_TRUE(WaitUntil([&] {
      daemon.waitForReadyRead(50);
      return daemon.canReadLine() || daemon.state() == QProcess::NotRunning;
    })) << "dbus-daemon named no address";
    const QString address = QString::fromLatin1(daemon.readLine().trimmed());
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon ended without naming an address";
    environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
    ASSERT_TRUE(Tool("dbus-send", {"--session", "--print-reply", "--dest=org.a11y.Bus",
                                   "/org/a11y/bus", "org.a11y.Bus.GetAddress"})
                    .has_value())
        << "the accessibility bus did not start";
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    environment.remove("NO_AT_BRIDGE");
  }

  // The program's tree once it shows a window of that name; empty when it
  // does not within the time limit.
  std::vector<Node> ReadTree(const QString& windowName) const {
    QProcess reader;
    reader.setProcessEnvironment(environment);
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(kPython, {ORVANDEL_ATSPI_DUMP, QString::number(program->Process().processId()),
                           "--wait-for", windowName, "--limit", QString::number(kLimitMs / 1000)});
    if (!reader.waitForFinished(kLimitMs + 30'000) || reader.exitCode() != 0) {
      reader.kill();
      reader.waitForFinished();
      ADD_FAILURE() << "no tree with a window \"" << windowName.toStdString() << "\" was read";
      return {};
    }
    return ParseTree(reader.readAllStandardOutput());
  }

  QTemporaryDir runtime;
  std::unique_ptr<Child> bus;
};

TEST_F(ScreenReaderTest, EveryControlOfTheEditorIsNamedValuedAndRelatedInWindowOrder) {
  ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), BuildImage(Plan())));
  ASSERT_TRUE(WriteFile(GamePath("EU2.backup.exe"), BuildImage(OriginalPlan())));
  ASSERT_FALSE(StartEditor().isEmpty());

  // The boxes are filled just after the window shows: read until they are,
  // which the level boxes' text shows (no planned level is 0 in all rows).
  std::vector<Node> tree;
  ASSERT_TRUE(WaitUntil([&] {
    tree = ReadTree("Orvandel v1.2");
    return HasFailure() || !Find(tree, [](const Node& n) {
                              return n.role == "spin button" && n.text.value_or("0") != "0";
                            }).empty();
  })) << "the level boxes were never filled";
  ASSERT_FALSE(HasFailure());

  const std::vector<int> windows =
      Find(tree, [](const Node& n) { return n.path.size() == 1 && n.name == "Orvandel v1.2"; });
  ASSERT_EQ(windows.size(), 1u);
  const Node& window = tree[windows.front()];
  EXPECT_EQ(window.role, "frame");

  // The groups in window order, each with its rows top down, and in each row
  // the label, the field box and the level box from left to right.
  QStringList groups;
  for (const int g : Find(tree, [&](const Node& n) { return n.IsChildOf(window); })) {
    if (tree[g].role == "panel") groups << tree[g].name;
  }
  QStringList expectedGroups;
  for (const EffectGroup& group : EffectCatalogue::Groups()) expectedGroups << Text(group.caption);
  EXPECT_EQ(groups, expectedGroups);

  for (const EffectGroup& group : EffectCatalogue::Groups()) {
    SCOPED_TRACE(Text(group.caption).toStdString());
    const std::vector<int> panel = Find(tree, [&](const Node& n) {
      return n.IsChildOf(window) && n.role == "panel" && n.name == Text(group.caption);
    });
    ASSERT_EQ(panel.size(), 1u);
    QStringList heard;
    for (const int c :
         Find(tree, [&](const Node& n) { return n.IsChildOf(tree[panel.front()]); })) {
      const Node& control = tree[c];
      if (QStringList{"label", "combo box", "spin button"}.contains(control.role)) {
        heard << control.role + ": " + control.name;
      }
    }
    QStringList expected;
    for (const int k : EffectCatalogue::WindowOrder()) {
      const EffectRecord& effect = EffectCatalogue::Record(k);
      if (effect.groupBox != group.groupBox) continue;
      const QString label = Text(effect.label);
      expected << "label: " + label << "combo box: " + label + " research field"
               << "spin button: " + label + " technology level";
    }
    EXPECT_EQ(heard, expected);
  }

  // Each effect's three controls: what is read of each and how they relate.
  for (int k = 0; k < kEffectCount; ++k) {
    const QString label = Text(EffectCatalogue::Record(k).label);
    SCOPED_TRACE(label.toStdString());
    const auto one = [&](const QString& role, const QString& name) {
      const std::vector<int> found =
          Find(tree, [&](const Node& n) { return n.role == role && n.name == name; });
      EXPECT_EQ(found.size(), 1u) << role.toStdString() << " \"" << name.toStdString() << "\"";
      return found.size() == 1 ? found.front() : -1;
    };
    const int labelNode = one("label", label);
    const int fieldBox = one("combo box", label + " research field");
    const int levelBox = one("spin button", label + " technology level");
    // A marked row's boxes tell the original setting; the others their hint.
    const bool marked =
        std::find(std::begin(kMarkedRows), std::end(kMarkedRows), k) != std::end(kMarkedRows);
    const QString original =
        "Original game: " + FieldWord(OriginalField(k)) + " " + QString::number(kOriginalLevel);
    if (fieldBox >= 0) {
      EXPECT_EQ(tree[fieldBox].description, marked ? original : QString("Research field"));
    }
    if (levelBox >= 0) {
      EXPECT_EQ(tree[levelBox].description, marked ? original : QString("Technology level"));
    }

    if (fieldBox >= 0) {
      const Node& box = tree[fieldBox];
      EXPECT_EQ(box.text.value_or("(no text)"), FieldWord(PlannedField(k)));
      const std::vector<int> lists =
          Find(tree, [&](const Node& n) { return n.IsChildOf(box) && n.role == "list"; });
      EXPECT_EQ(lists.size(), 1u);
      if (lists.size() == 1) {
        EXPECT_EQ(tree[lists.front()].name, label + " research fields");
      }
      if (labelNode >= 0) {
        EXPECT_TRUE(box.Relates("labelled-by", labelNode));
        EXPECT_TRUE(tree[labelNode].Relates("label-for", fieldBox));
      }
    }
    if (levelBox >= 0) {
      const Node& level = tree[levelBox];
      EXPECT_EQ(level.text.value_or("(no text)"), QString::number(PlannedLevel(k)));
      EXPECT_EQ(level.value.value_or(-1), PlannedLevel(k));
      EXPECT_EQ(level.minimum.value_or(-1), 0);
      EXPECT_EQ(level.maximum.value_or(-1), LevelMaximum(ResearchField(PlannedField(k))));
    }
  }
}

TEST_F(ScreenReaderTest, TheFirstStartsNoticeNamesItsIconAndItsButtons) {
  // Without a backup beside the game the program makes one and says so.
  ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), BuildImage(Plan())));
  ASSERT_TRUE(StartProgram());

  const std::vector<Node> tree = ReadTree("Information");
  ASSERT_FALSE(tree.empty());
  const std::vector<int> boxes =
      Find(tree, [](const Node& n) { return n.path.size() == 1 && n.name == "Information"; });
  ASSERT_EQ(boxes.size(), 1u);
  const Node& box = tree[boxes.front()];

  const std::vector<int> icons =
      Find(tree, [&](const Node& n) { return n.IsBelow(box) && n.role == "image"; });
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(tree[icons.front()].name, "Information");
  const std::vector<int> panels =
      Find(tree, [&](const Node& n) { return n.IsBelow(box) && n.role == "panel"; });
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(tree[panels.front()].name, "Buttons");
  EXPECT_EQ(Find(tree,
                 [&](const Node& n) {
                   return n.IsChildOf(tree[panels.front()]) && n.role == "push button" &&
                          n.name == "OK";
                 })
                .size(),
            1u);
}

// A failure's box reads its true path and the system's reason after the
// form's text: as the box's description and as text within it.
TEST_F(ScreenReaderTest, AFailureBoxReadsItsDetailsAfterItsText) {
  ASSERT_TRUE(StartProgram());  // no EU2.exe beside it
  const std::vector<Node> tree = ReadTree("Error");
  ASSERT_FALSE(tree.empty());
  const std::vector<int> boxes =
      Find(tree, [](const Node& n) { return n.path.size() == 1 && n.name == "Error"; });
  ASSERT_EQ(boxes.size(), 1u);
  const Node& box = tree[boxes.front()];
  EXPECT_TRUE(box.description.startsWith("File: " + GamePath("EU2.exe") + "\nReason: "))
      << box.description.toStdString();
  QStringList labels;
  for (const int i : Find(tree, [&](const Node& n) { return n.IsBelow(box); })) {
    labels << tree[i].role + ": " + tree[i].name + " / " + tree[i].text.value_or("-");
  }
  const std::vector<int> texts = Find(tree, [&](const Node& n) {
    return n.IsBelow(box) && n.role == "label" &&
           (n.name == box.description || n.text == box.description);
  });
  EXPECT_EQ(texts.size(), 1u) << labels.join('\n').toStdString();
}

// A screen reader follows the one object that has the focus: in a message
// box that is its OK button, not also the row of buttons around it.
TEST_F(ScreenReaderTest, AMessageBoxHasOneFocusedObjectItsButton) {
  ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), BuildImage(Plan())));
  ASSERT_TRUE(StartProgram());
  const std::vector<Node> tree = ReadTree("Information");
  ASSERT_FALSE(tree.empty());
  QStringList focused;
  for (const Node& node : tree) {
    if (node.states.contains("focused")) focused << node.role + " " + node.name;
  }
  EXPECT_EQ(focused, QStringList{"push button OK"});
}

// A field box's list, opened and closed again, leaves the focus with the box:
// none of its items stays focused beside it.
TEST_F(ScreenReaderTest, AClosedListLeavesOneFocusedObjectTheFieldBox) {
  ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), BuildImage(Plan())));
  ASSERT_TRUE(WriteFile(GamePath("EU2.backup.exe"), BuildImage(Plan())));
  const QString editor = StartEditor();
  ASSERT_FALSE(editor.isEmpty());
  // The first field box has the focus: open its list, move in it, close it.
  ASSERT_TRUE(Keys({"key", "--window", editor, "alt+Down"}));
  ASSERT_TRUE(Keys({"key", "--window", editor, "Down"}));
  ASSERT_TRUE(Keys({"key", "--window", editor, "Escape"}));
  std::vector<Node> tree;
  QStringList focused;
  // Until the list is closed and the box has the focus again.
  ASSERT_TRUE(WaitUntil([&] {
    tree = ReadTree("Orvandel v1.2");
    focused.clear();
    for (const Node& node : tree) {
      if (node.states.contains("focused")) focused << node.role + " " + node.name;
    }
    return HasFailure() || focused.contains("combo box " + tree.front().name) ||
           std::any_of(focused.begin(), focused.end(),
                       [](const QString& f) { return f.startsWith("combo box"); });
  }));
  ASSERT_EQ(focused.size(), 1) << focused.join(", ").toStdString();
  EXPECT_TRUE(focused.front().startsWith("combo box")) << focused.front().toStdString();
}

}  // namespace
}  // namespace orvandel::testing
