// Marks on the effect labels: which rows differ from the original game that
// the backup keeps. A marked label is underlined and drawn in a link colour
// that stays readable on the window; its boxes carry the original setting as
// their accessible description and What's This text (Shift+F1), so that the
// keyboard and a screen reader reach it too. Never a box's text, a hint, a
// font's size or a place changes.
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "ui/editor.h"
#include "ui/level_box.h"

namespace orvandel {
namespace {

// The contrast of normal text that everyone can read.
constexpr double kReadableContrast = 4.5;

double RelativeLuminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double Contrast(const QColor& first, const QColor& second) {
  const double a = RelativeLuminance(first);
  const double b = RelativeLuminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor MarkColour(const QPalette& palette) {
  const QColor link = palette.color(QPalette::Link);
  const QColor background = palette.color(QPalette::Window);
  if (Contrast(link, background) >= kReadableContrast) return link;
  // The link's hue and saturation, its lightness moved toward the text's in
  // small steps, each as the screen shows it (8 bits a channel), until it
  // reads well: a dark palette's link blue is too dark on its window.
  const float hue = std::max(0.0f, link.hslHueF());
  const float saturation = link.hslSaturationF();
  const float from = link.lightnessF();
  const float to = palette.color(QPalette::WindowText).lightnessF();
  constexpr int kSteps = 256;
  for (int step = 1; step <= kSteps; ++step) {
    const QColor moved = QColor::fromHslF(hue, saturation, from + (to - from) * step / kSteps);
    const QColor shown = QColor::fromRgb(moved.red(), moved.green(), moved.blue());
    if (Contrast(shown, background) >= kReadableContrast) return shown;
  }
  // A palette whose own text does not read well: the mark keeps to the text.
  return palette.color(QPalette::WindowText);
}

}  // namespace

void Editor::ShowMarks() {
  for (int k = 0; k < kEffectCount; ++k) ShowMark(k);
}

void Editor::ShowMark(int effectIndex) {
  // Every change of a row or of the original game passes here.
  OfferReset();
  const bool marked = originalGame_ && DiffersFromOriginal(state_.Effects[effectIndex],
                                                           originalGame_->effects[effectIndex]);
  const Row& row = rows_[effectIndex];
  const QString text =
      marked ? OriginalSettingText(originalGame_->effects[effectIndex]) : QString();
  // A level the box cannot show is told on the level box, after the mark.
  const QString& beyond = beyondBox_[effectIndex];
  const QString levelText =
      text.isEmpty() || beyond.isEmpty() ? text + beyond : text + ". " + beyond;
  if (marked == marked_[effectIndex] && row.label->toolTip() == text &&
      row.levelBox->whatsThis() == levelText) {
    return;
  }
  marked_[effectIndex] = marked;
  PaintMark(effectIndex);
  row.label->setToolTip(text);
  // The boxes' tooltips stay the form's hints; the original setting is their
  // description and What's This, read out with the box and shown on Shift+F1.
  row.fieldBox->setAccessibleDescription(text);
  row.fieldBox->setWhatsThis(text);
  row.levelBox->setAccessibleDescription(levelText);
  row.levelBox->setWhatsThis(levelText);
}

void Editor::PaintMark(int effectIndex) {
  QLabel* label = rows_[effectIndex].label;
  const bool marked = marked_[effectIndex];
  if (marked && !markColour_.isValid()) markColour_ = MarkColour(palette());
  // Only the link colour is the label's own; every other colour follows the window.
  QPalette own;
  if (marked) own.setColor(QPalette::Link, markColour_);
  label->setPalette(own);
  label->setForegroundRole(marked ? QPalette::Link : QPalette::NoRole);
  // Not by colour alone. An underline changes no size or place.
  QFont font = label->font();
  font.setUnderline(marked);
  label->setFont(font);
}

void Editor::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::PaletteChange) return;
  markColour_ = QColor();
  for (int k = 0; k < kEffectCount; ++k) {
    if (marked_[k]) PaintMark(k);
  }
}

}  // namespace orvandel
