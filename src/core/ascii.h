#pragma once

#include <QString>

namespace orvandel {

// The text with only A..Z lower-cased: how the window's messages show paths
// and how names are matched ignoring letter case, whatever the locale.
inline QString LowerAscii(QString text) {
  for (QChar& c : text) {
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  }
  return text;
}

}  // namespace orvandel
