// Marks on the effect labels: which rows differ from the original game that
// the backup keeps. Only a label's colour and tooltip change, never a box's
// text, a hint or a place.
#include <QLabel>

#include "ui/editor.h"

namespace orvandel {

void Editor::ShowMarks() {
  for (int k = 0; k < kEffectCount; ++k) ShowMark(k);
}

void Editor::ShowMark(int effectIndex) {
  // Every change of a row or of the original game passes here.
  OfferReset();
  const bool marked = originalGame_ && DiffersFromOriginal(state_.Effects[effectIndex],
                                                           originalGame_->effects[effectIndex]);
  QLabel* label = rows_[effectIndex].label;
  const QString tip = marked ? OriginalSettingText(originalGame_->effects[effectIndex]) : QString();
  if (marked == marked_[effectIndex] && label->toolTip() == tip) return;
  marked_[effectIndex] = marked;
  // The link colour stands out from the text on light and dark palettes alike.
  label->setForegroundRole(marked ? QPalette::Link : QPalette::NoRole);
  label->setToolTip(tip);
}

}  // namespace orvandel
