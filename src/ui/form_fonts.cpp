#include "ui/form_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRect>

namespace orvandel {
namespace {

// The first family of `wanted` that the system has, alone: asking for a
// missing family makes Qt fetch fontconfig's whole fallback list for it before
// it tries the next, and a request that names further families makes Qt fetch
// the fallback list of the face it loads at once rather than when a character
// is missing from it. Without any installed, the whole list is left to Qt.
QStringList FirstInstalled(const QStringList& wanted, const QStringList& installed) {
  for (const QString& family : wanted) {
    if (installed.contains(family, Qt::CaseInsensitive)) return {family};
  }
  return wanted;
}

bool FitsWrapped(const QFont& font, const QString& text, QSize box) {
  const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, box.width(), 10 * box.height()),
                                                       Qt::TextWordWrap, text);
  return needed.width() <= box.width() && needed.height() <= box.height();
}

}  // namespace

QStringList InstalledFamilies() {
  QStringList names = QFontDatabase::families();
  for (QString& name : names) {
    if (const qsizetype foundry = name.indexOf(" ["); foundry > 0) name.truncate(foundry);
  }
  return names;
}

QFont FormFont(const QString& family, const QStringList& installed) {
  QFont font;
  font.setFamilies(FirstInstalled({family, "Liberation Sans", "DejaVu Sans"}, installed));
  font.setPointSize(8);
  return font;
}

// The two-line label was laid out for a font narrower than the usual stand-ins;
// where its text would need a third line, a narrow face of the system takes over.
QFont WrappedLabelFont(const QFont& base, const QString& text, QSize box,
                       const QStringList& installed) {
  if (FitsWrapped(base, text, box)) return base;
  for (const QString family :
       {"Liberation Sans Narrow", "Nimbus Sans Narrow", "Arial Narrow", "DejaVu Sans Condensed"}) {
    // A missing family would load a stand-in face only to be turned down.
    if (!installed.contains(family, Qt::CaseInsensitive)) continue;
    QFont narrow = base;
    narrow.setFamilies({family});
    if (QFontInfo(narrow).family() == family && FitsWrapped(narrow, text, box)) return narrow;
  }
  QFont smaller = base;
  while (smaller.pixelSize() != 1 && !FitsWrapped(smaller, text, box)) {
    smaller.setPixelSize(QFontInfo(smaller).pixelSize() - 1);
  }
  return smaller;
}

}  // namespace orvandel
