#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace orvandel {

// Something the settings reader would do with a file without saying so.
struct SettingsFinding {
  // 1-based, counting lines as a text editor does (CR LF, LF alone and CR alone
  // each end one); 0 for the whole file.
  int line = 0;
  QString message;

  friend bool operator==(const SettingsFinding&, const SettingsFinding&) = default;
};

// Checks a settings file's whole bytes against what TakeSettingsText makes of
// them: key lines never read, mistyped keys, keys set again, field words read
// as trade, levels the window or the game would not keep, lines cut short, a
// zero byte ending the text, and text saved as UTF-8 with a byte order mark or
// as UTF-16, and a file in which the reader finds no key at all (an empty
// file, another kind of file) while no finding above tells why. Words far
// from every key are remarks and pass. Findings come in line order; a file
// without findings sets exactly what its key lines say.
std::vector<SettingsFinding> CheckSettingsText(const QByteArray& content);

// The word before the first ";" of a line of the text, lines counted as
// findings count them, where it is one word: the key a finding's line names,
// as written. Empty for line 0 and for lines without such a word.
QString KeyWordOfLine(const QByteArray& content, int line);

}  // namespace orvandel
