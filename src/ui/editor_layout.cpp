// Builds the editor window's controls at the fixed pixel positions of its form.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <string_view>

#include "core/effect_catalogue.h"
#include "ui/accessible_controls.h"
#include "ui/editor.h"
#include "ui/field_combo_box.h"
#include "ui/form_button.h"
#include "ui/form_fonts.h"
#include "ui/level_box.h"
#include "ui/make_child.h"
#include "ui/wrapped_label.h"

namespace orvandel {
namespace {

struct GroupPlace {
  std::string_view groupBox;
  QRect geometry;
};

constexpr std::array<GroupPlace, 6> kGroupPlaces{{
    {"GroupBox3", QRect(8, 9, 233, 120)},
    {"GroupBox1", QRect(8, 141, 233, 144)},
    {"GroupBox2", QRect(256, 9, 233, 96)},
    {"GroupBox4", QRect(256, 116, 233, 173)},
    {"GroupBox6", QRect(504, 9, 265, 97)},
    {"GroupBox5", QRect(504, 116, 265, 145)},
}};

constexpr int kRowPitch = 24;
constexpr int kLabelHeight = 13;
constexpr QSize kFieldBoxSize(57, 22);
constexpr QSize kLevelBoxSize(41, 22);
constexpr QSize kWrappedLabelSize(85, 26);
constexpr std::string_view kWrappedLabel = "Label13";

QString ToQString(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The width QLabel::sizeHint() gives a one-line plain-text label without frame,
// margin or buddy. The hint lays the text out three times, for the minimum
// size as well; the form needs only this one.
int OneLineLabelWidth(const QLabel& label) {
  return QFontMetrics(label.font())
      .boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, label.text())
      .width();
}

const QRect& GroupGeometry(std::string_view groupBox) {
  for (const GroupPlace& place : kGroupPlaces) {
    if (place.groupBox == groupBox) return place.geometry;
  }
  return kGroupPlaces.front().geometry;
}

// Each level box lays its still empty text out once as it is made, in the
// application's font rather than the form's; making the controls under the
// form's font spares loading a face the window never shows. Message boxes,
// tooltips and the open dialog get the application's font back.
class ApplicationFontWhileBuilding {
 public:
  explicit ApplicationFontWhileBuilding(const QFont& font) { QApplication::setFont(font); }
  ~ApplicationFontWhileBuilding() { QApplication::setFont(applicationFont_); }
  ApplicationFontWhileBuilding(const ApplicationFontWhileBuilding&) = delete;
  ApplicationFontWhileBuilding& operator=(const ApplicationFontWhileBuilding&) = delete;

 private:
  const QFont applicationFont_ = QApplication::font();
};

}  // namespace

void Editor::BuildControls() {
  const QStringList installed = InstalledFamilies();
  setFont(FormFont("MS Sans Serif", installed));
  const QFont fieldBoxFont = FormFont("Arial", installed);
  const ApplicationFontWhileBuilding formFont(font());
  InstallAccessibleControls();

  std::array<QGroupBox*, 6> groups{};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const EffectGroup& group = EffectCatalogue::Groups()[g];
    groups[g] = MakeChild<QGroupBox>(this, ToQString(group.caption));
    groups[g]->setObjectName(ToQString(group.groupBox));
    groups[g]->setGeometry(GroupGeometry(group.groupBox));
  }

  // Made in window order, the order in which a screen reader meets them.
  for (const int k : EffectCatalogue::WindowOrder()) {
    const EffectRecord& effect = EffectCatalogue::Record(k);
    QGroupBox* group = findChild<QGroupBox*>(ToQString(effect.groupBox));
    const bool wide = group->width() > 233;
    const int top = 16 + kRowPitch * (effect.row - 1);
    const QString label = ToQString(effect.label);
    Row& row = rows_[k];

    if (effect.labelControl == kWrappedLabel) {
      row.label = MakeChild<WrappedLabel>(group, label, kWrappedLabelSize);
      row.label->setGeometry(QRect(QPoint(16, top + 4), kWrappedLabelSize));
    } else {
      row.label = MakeChild<QLabel>(group, label);
      row.label->setGeometry(16, top + 4, OneLineLabelWidth(*row.label), kLabelHeight);
    }
    row.label->setObjectName(ToQString(effect.labelControl));

    auto* const fieldBox = MakeChild<FieldComboBox>(group, fieldBoxFont);
    row.fieldBox = fieldBox;
    row.fieldBox->setObjectName(ToQString(effect.fieldBox));
    for (const std::string_view word : kFieldWords) {
      row.fieldBox->addItem(QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())));
    }
    row.fieldBox->setCurrentIndex(-1);
    row.fieldBox->setToolTip("Research field");
    row.fieldBox->setAccessibleName(label + " research field");
    fieldBox->SetListName(label + " research fields");
    // The labels have no '&': the buddy only relates the label to its box.
    row.label->setBuddy(row.fieldBox);
    row.fieldBox->setGeometry(QRect(QPoint(wide ? 144 : 112, top), kFieldBoxSize));
    connect(row.fieldBox, &QComboBox::activated, this, [this, k] { FieldChanged(k); });

    row.levelBox = MakeChild<LevelBox>(group);
    row.levelBox->setObjectName(ToQString(effect.levelBox));
    row.levelBox->setToolTip("Technology level");
    row.levelBox->setAccessibleName(label + " technology level");
    row.levelBox->setGeometry(QRect(QPoint(wide ? 208 : 176, top), kLevelBoxSize));
    connect(row.levelBox, &LevelBox::Changed, this, [this, k] { LevelChanged(k); });
  }

  auto makeButton = [this](const char* name, const QString& caption, const QRect& geometry,
                           const QString& hint, void (Editor::*handler)()) {
    QPushButton* button = MakeChild<FormButton>(this, caption);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setToolTip(hint);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
  };
  Button3 = makeButton("Button3", "&Load settings", QRect(504, 272, 89, 25),
                       "Load settings from KSR file", &Editor::LoadSettingsClicked);
  Button5 = makeButton("Button5", "&Apply settings", QRect(600, 272, 81, 25),
                       "Apply settings to EU2.exe", &Editor::ApplyClicked);
  Button4 = makeButton("Button4", "&Close", QRect(688, 272, 81, 25), "Discard changes and close",
                       &Editor::CloseClicked);
}

void Editor::SetTabOrder() {
  // Group by group in window order: its field boxes top down, then its level
  // boxes top down; the buttons last.
  QList<QWidget*> order;
  const auto& windowOrder = EffectCatalogue::WindowOrder();
  for (const EffectGroup& group : EffectCatalogue::Groups()) {
    QList<int> effects;
    for (const int k : windowOrder) {
      if (EffectCatalogue::Record(k).groupBox == group.groupBox) effects << k;
    }
    for (const int k : effects) order << rows_[k].fieldBox;
    for (const int k : effects) order << rows_[k].levelBox;
  }
  order << Button3 << Button5 << Button4;
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  order.front()->setFocus();
}

}  // namespace orvandel
