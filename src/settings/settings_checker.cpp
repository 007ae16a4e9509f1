#include "settings/settings_checker.h"

#include <QByteArrayView>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "core/edit_state.h"
#include "core/effect_catalogue.h"
#include "settings/settings_reader.h"
#include "settings/whole_number.h"

namespace orvandel {
namespace {

// A mistyped word further than this many edits from every key gets no suggestion.
constexpr int kMostEditsForSuggestion = 2;

// Longest piece of the file quoted in a message.
constexpr qsizetype kQuoteLimit = 40;

QString FieldName(ResearchField field) {
  const std::string_view word = FieldWord(field);
  return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

// A piece of the file as a message shows it: control characters spelled out so
// that the message stays on one line, long pieces shortened.
QString Shown(QByteArrayView text) {
  QString shown;
  for (const char c : text.first(std::min(text.size(), kQuoteLimit))) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (code < 32 || code == 127) {
      shown += QString("\\x%1").arg(code, 2, 16, QChar('0'));
    } else {
      shown += QChar(code);  // the file is 8-bit text: Latin-1
    }
  }
  if (text.size() > kQuoteLimit) shown += "...";
  return shown;
}

QString Quoted(QByteArrayView text) { return '"' + Shown(text) + '"'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Words of letters and digits, starting with a letter, are what keys look
// like; anything else before the first ";" is taken as a remark.
bool IsPlainWord(QByteArrayView word) {
  return !word.isEmpty() && IsAsciiLetter(word.front()) &&
         std::all_of(word.begin(), word.end(),
                     [](char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); });
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edits (insert, delete, replace one character) from a to b, ignoring letter
// case, counted up to `limit`; more come back as limit + 1. Only cells within
// `limit` of the diagonal can stay within it, and a row beyond it ends the count:
// a file of many long words stays quick to check.
int EditsUpTo(QByteArrayView a, std::string_view b, int limit) {
  constexpr qsizetype kLongestKey = 32;
  const int tooMany = limit + 1;
  const qsizetype n = a.size();
  const auto m = static_cast<qsizetype>(b.size());
  if (m >= kLongestKey || std::abs(n - m) > limit) return tooMany;

  std::array<std::array<int, kLongestKey + 1>, 2> rows{};
  rows[0].fill(tooMany);
  rows[1].fill(tooMany);
  int* previous = rows[0].data();
  int* current = rows[1].data();
  for (qsizetype j = 0; j <= std::min<qsizetype>(m, limit); ++j) previous[j] = static_cast<int>(j);
  for (qsizetype i = 1; i <= n; ++i) {
    const qsizetype low = std::max<qsizetype>(1, i - limit);
    const qsizetype high = std::min(m, i + limit);
    current[low - 1] = low == 1 ? std::min(static_cast<int>(i), tooMany) : tooMany;
    int rowLeast = current[low - 1];
    for (qsizetype j = low; j <= high; ++j) {
      const int replace = previous[j - 1] + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
      current[j] = std::min({replace, previous[j] + 1, current[j - 1] + 1});
      rowLeast = std::min(rowLeast, current[j]);
    }
    // The next row reads one cell further right, which lies outside this band.
    if (high < m) current[high + 1] = tooMany;
    if (rowLeast > limit) return tooMany;
    std::swap(previous, current);
  }
  return std::min(previous[m], tooMany);
}

std::optional<int> KeyOfWord(QByteArrayView word) {
  for (int k = 0; k < kEffectCount; ++k) {
    const std::string_view key = EffectCatalogue::Record(k).settingsKey;
    if (word == QByteArrayView(key.data(), static_cast<qsizetype>(key.size()))) return k;
  }
  return std::nullopt;
}

QString QuotedKey(int effectIndex) {
  const std::string_view key = EffectCatalogue::Record(effectIndex).settingsKey;
  return Quoted(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())));
}

// How often each letter (either case) and digit occurs in a plain word. One
// edit changes these counts by two at most, so words whose counts lie further
// apart than that need no edit count: most words are ruled out this cheaply.
using CharacterCounts = std::array<int, 36>;

template <typename Text>
CharacterCounts CountCharacters(const Text& word) {
  CharacterCounts counts{};
  for (const char c : word) {
    if (IsAsciiLetter(c)) {
      ++counts[static_cast<std::size_t>(Lower(c) - 'a')];
    } else if (c >= '0' && c <= '9') {
      ++counts[static_cast<std::size_t>(26 + c - '0')];
    }
  }
  return counts;
}

const std::array<CharacterCounts, kEffectCount>& KeyCharacterCounts() {
  static const std::array<CharacterCounts, kEffectCount> counts = [] {
    std::array<CharacterCounts, kEffectCount> made{};
    for (int k = 0; k < kEffectCount; ++k) {
      made[k] = CountCharacters(EffectCatalogue::Record(k).settingsKey);
    }
    return made;
  }();
  return counts;
}

// Words within a few edits of a key are taken for mistyped keys; others are
// remarks, which a file may hold on any line.
std::optional<QString> NotAKeyMessage(QByteArrayView word) {
  int nearest = -1;
  int fewestEdits = kMostEditsForSuggestion + 1;
  const CharacterCounts wordCounts = CountCharacters(word);
  for (int k = 0; k < kEffectCount; ++k) {
    const CharacterCounts& keyCounts = KeyCharacterCounts()[k];
    int countsApart = 0;
    for (std::size_t c = 0; c < wordCounts.size(); ++c) {
      countsApart += std::abs(wordCounts[c] - keyCounts[c]);
    }
    if (countsApart > 2 * kMostEditsForSuggestion) continue;
    const int edits =
        EditsUpTo(word, EffectCatalogue::Record(k).settingsKey, kMostEditsForSuggestion);
    if (edits < fewestEdits) {
      fewestEdits = edits;
      nearest = k;
    }
  }
  if (nearest < 0) return std::nullopt;
  return Quoted(word) + " is not a key" + (fewestEdits == 0 ? " (letter case counts)" : "") +
         "; did you mean " + QuotedKey(nearest) + "?";
}

// What ends a line, as a text editor sees it: CR LF, or LF or CR alone.
enum class LineEnd { kCrLf, kLfAlone, kCrAlone, kNone };

LineEnd LineEndAt(QByteArrayView text, qsizetype position) {
  if (position >= text.size()) return LineEnd::kNone;
  if (text[position] == '\n') return LineEnd::kLfAlone;
  if (text[position] != '\r') return LineEnd::kNone;
  return position + 1 < text.size() && text[position + 1] == '\n' ? LineEnd::kCrLf
                                                                  : LineEnd::kCrAlone;
}

qsizetype NextLineEnd(QByteArrayView text, qsizetype from) {
  const auto found =
      std::find_if(text.begin() + from, text.end(), [](char c) { return c == '\r' || c == '\n'; });
  return found - text.begin();
}

// The byte order marks that editors write before UTF-8 and UTF-16 text.
constexpr QByteArrayView kUtf8Mark = "\xEF\xBB\xBF";
constexpr QByteArrayView kUtf16LittleEndianMark = "\xFF\xFE";
constexpr QByteArrayView kUtf16BigEndianMark = "\xFE\xFF";

std::optional<QString> LevelMessage(const QString& shown, std::int32_t level, ResearchField field) {
  // The game compares its research level with the stored byte sign-extended.
  const auto stored = static_cast<std::uint8_t>(level & 0xFF);
  const auto compared = static_cast<std::int8_t>(stored);
  if (level < 0 || level > 127) {
    return "level " + shown + " is stored as byte " + QString::number(stored) +
           ", which the game reads as " + QString::number(compared) +
           (compared < 0 ? ": every level meets it" : "");
  }
  if (level > LevelMaximum(field)) {
    return "level " + shown + " is over " + QString::number(LevelMaximum(field)) +
           ", the window's limit for " + FieldName(field);
  }
  return std::nullopt;
}

// The whole-file finding for lines that end in LF or CR alone before key lines.
QString LoneLineEndsMessage(bool lfAlone, bool crAlone, bool anyCrLf) {
  if (anyCrLf) {
    const char* const ends = lfAlone && crAlone ? "LF or CR" : lfAlone ? "LF" : "CR";
    return QString("some lines end in %1 alone; save the file with CR LF (Windows) line ends")
        .arg(ends);
  }
  const char* const ends = lfAlone && crAlone ? "LF and CR line ends"
                           : lfAlone          ? "LF line ends"
                                              : "CR line ends (old Mac)";
  return QString(
             "the file has %1, so nothing in it is read; save it with CR LF (Windows) line ends")
      .arg(ends);
}

class Checker {
 public:
  explicit Checker(const QByteArray& content) : content_(content) {
    const qsizetype zero = content.indexOf('\0');
    text_ = zero < 0 ? content : content.left(zero);
  }

  std::vector<SettingsFinding> Run() {
    if (LooksUtf16()) {
      return {{0,
               "the file is UTF-16 text, so nothing in it is read; save it as 8-bit text (ANSI) "
               "with CR LF (Windows) line ends"}};
    }
    qsizetype begin = 0;
    if (text_.startsWith(kUtf8Mark)) {
      Add(1,
          "the file starts with a UTF-8 byte order mark; the reader takes each byte as one "
          "character, so characters beyond ASCII are read as two or more; save it as 8-bit text "
          "(ANSI)");
      begin = kUtf8Mark.size();
    }
    const int lastLine = CheckLines(begin);
    // The zero byte sits on the last line of the text.
    if (text_.size() < content_.size()) {
      Add(lastLine, "a zero byte ends the text here; nothing after it is read");
    }
    if (lfAloneFound_ || crAloneFound_) {
      findings_.insert(findings_.begin(), {0, LoneLineEndsMessage(lfAloneFound_, crAloneFound_,
                                                                  text_.contains("\r\n"))});
    }
    // Where a key line goes unread, its finding tells why nothing is set.
    if (!keyLineUnread_ && !AnyKeyRead()) {
      findings_.insert(findings_.begin(),
                       {0,
                        "no settings key found, so the file changes nothing; a setting is a line "
                        "\"key;field;level\" after the title line"});
    }
    return std::move(findings_);
  }

 private:
  void Add(int line, QString message) { findings_.push_back({line, std::move(message)}); }

  // Whether the reader finds any key, asked as apply asks it.
  bool AnyKeyRead() const {
    for (int k = 0; k < kEffectCount; ++k) {
      if (!FindSettingsLine(text_, EffectCatalogue::Record(k).settingsKey).isEmpty()) return true;
    }
    return false;
  }

  // Each ASCII character of UTF-16 text holds a zero byte, so the reader keeps
  // a byte or two of it and line by line findings would only confuse. A file
  // with a CR LF before its first zero byte is 8-bit text with an odd title.
  bool LooksUtf16() const {
    return (text_.startsWith(kUtf16LittleEndianMark) || text_.startsWith(kUtf16BigEndianMark)) &&
           !text_.contains("\r\n");
  }

  // Checks the text line by line from `begin`; gives the number of its last line.
  int CheckLines(qsizetype begin) {
    int number = 1;
    for (LineEnd endBefore = LineEnd::kNone;; ++number) {
      const qsizetype end = NextLineEnd(text_, begin);
      CheckLine(begin, end, number, endBefore);
      endBefore = LineEndAt(text_, end);
      if (endBefore == LineEnd::kNone) return number;
      begin = end + (endBefore == LineEnd::kCrLf ? 2 : 1);
    }
  }

  void NoteLoneEnd(LineEnd end) {
    lfAloneFound_ = lfAloneFound_ || end == LineEnd::kLfAlone;
    crAloneFound_ = crAloneFound_ || end == LineEnd::kCrAlone;
  }

  void CheckLine(qsizetype begin, qsizetype end, int number, LineEnd endBefore) {
    const QByteArrayView line = QByteArrayView(text_).sliced(begin, end - begin);
    const qsizetype semicolon = line.indexOf(';');
    if (semicolon < 0) return;
    const QByteArrayView head = line.first(semicolon);
    const QByteArrayView word = TrimControls(head);
    if (!IsPlainWord(word)) return;

    const std::optional<int> key = KeyOfWord(word);
    if (!key) {
      // The first line is a title; its words mean nothing to the reader.
      if (number == 1) return;
      if (std::optional<QString> message = NotAKeyMessage(word)) {
        Add(number, std::move(*message));
        keyLineUnread_ = true;
      }
      return;
    }
    const QString name = Quoted(word);
    // The reader finds a key only right after a CR LF, directly followed by ";".
    keyLineUnread_ =
        keyLineUnread_ || number == 1 || head.size() != word.size() || endBefore != LineEnd::kCrLf;
    if (number == 1) {
      Add(number, name + " on the first line is never read: the first line is a title");
    } else if (head.size() != word.size()) {
      Add(number, name + " is never read: blanks around the key; start the line with " +
                      Quoted(QByteArray(word.toByteArray() + ";")));
    } else if (endBefore != LineEnd::kCrLf) {
      Add(number, name + " is never read: the line before it ends in " +
                      (endBefore == LineEnd::kLfAlone ? "LF" : "CR") + " alone, not CR LF");
      NoteLoneEnd(endBefore);
    } else if (countingLine_[*key] != 0) {
      Add(number,
          name + " is set again; only line " + QString::number(countingLine_[*key]) + " counts");
    } else {
      countingLine_[*key] = number;
      CheckValues(*key, begin, number);
    }
  }

  // A line that ends in LF or CR alone goes on to the next CR LF for the
  // reader; one right before that CR LF takes nothing from the next line.
  void CheckReadsOn(QByteArrayView read, int number) {
    const QByteArrayView readOn = read.first(std::max<qsizetype>(0, read.size() - 1));
    const qsizetype first = NextLineEnd(readOn, 0);
    if (first == readOn.size()) return;
    // Within the line the reader takes, every CR and every LF stands alone.
    const auto ends = static_cast<int>(
        std::count_if(read.begin(), read.end(), [](char c) { return c == '\r' || c == '\n'; }));
    const bool endsWithOne = read.back() == '\r' || read.back() == '\n';
    lfAloneFound_ = lfAloneFound_ || readOn.contains('\n');
    crAloneFound_ = crAloneFound_ || readOn.contains('\r');
    Add(number, QString("the line ends in ") + (read[first] == '\n' ? "LF" : "CR") +
                    " alone: the reader reads on to the end of line " +
                    QString::number(number + ends - (endsWithOne ? 1 : 0)));
  }

  // The line the reader takes for the key, found by the reader itself.
  void CheckValues(int effectIndex, qsizetype begin, int number) {
    const std::string_view key = EffectCatalogue::Record(effectIndex).settingsKey;
    const QByteArray read = FindSettingsLine(text_, key);
    ResearchField field = kTrade;
    std::int32_t level = 0;
    ParseSettingsLine(read, field, level);

    CheckReadsOn(read, number);
    const qsizetype crlf = text_.indexOf("\r\n", begin);
    if ((crlf < 0 ? text_.size() : crlf) - begin > kSettingsLineLimit) {
      Add(number,
          QString("line is cut at %1 characters; the rest is not read").arg(kSettingsLineLimit));
    }

    // The same pieces ParseSettingsLine reads, to name them in messages.
    const QByteArrayView rest =
        QByteArrayView(read).sliced(std::min(read.size(), static_cast<qsizetype>(key.size()) + 1));
    const qsizetype second = rest.indexOf(';');
    const QByteArrayView fieldWord = TrimControls(second < 0 ? rest : rest.first(second));
    if (fieldWord.isEmpty()) {
      Add(number, "no field is given; read as trade");
    } else if (fieldWord != QByteArrayView(FieldWord(field))) {
      Add(number, "field " + Quoted(fieldWord) +
                      " is read as trade; the fields are land, naval, infra and trade (small "
                      "letters)");
    }

    // No level, or an empty one, is the shorthand for level 0.
    if (second < 0) return;
    QByteArrayView levelText = rest.sliced(second + 1);
    const qsizetype third = levelText.indexOf(';');
    if (third >= 0) levelText = levelText.first(third);
    levelText = TrimControls(levelText);
    if (levelText.isEmpty()) return;
    const std::optional<std::int32_t> value = ReadWholeNumber(
        std::string_view(levelText.data(), static_cast<std::size_t>(levelText.size())));
    if (!value) {
      Add(number, "level " + Quoted(levelText) + " is not a whole number; read as 0");
      return;
    }
    QString shown = Shown(levelText);
    if (shown != QString::number(*value)) shown += " (" + QString::number(*value) + ")";
    if (std::optional<QString> message = LevelMessage(shown, *value, field)) {
      Add(number, std::move(*message));
    }
  }

  const QByteArray& content_;
  QByteArray text_;
  std::vector<SettingsFinding> findings_;
  // Line whose setting counts, by effect; 0 while none was read.
  std::array<int, kEffectCount> countingLine_{};
  bool lfAloneFound_ = false;
  bool crAloneFound_ = false;
  // A key line, or a mistyped one, was found that the reader never reads.
  bool keyLineUnread_ = false;
};

}  // namespace

QString KeyWordOfLine(const QByteArray& content, int line) {
  if (line <= 0) return {};
  const qsizetype zero = content.indexOf('\0');
  const QByteArrayView text = QByteArrayView(content).first(zero < 0 ? content.size() : zero);
  qsizetype begin = text.startsWith(kUtf8Mark) ? QByteArrayView(kUtf8Mark).size() : 0;
  for (int number = 1;; ++number) {
    const qsizetype end = NextLineEnd(text, begin);
    if (number == line) {
      const QByteArrayView whole = text.sliced(begin, end - begin);
      const qsizetype semicolon = whole.indexOf(';');
      if (semicolon < 0) return {};
      const QByteArrayView word = TrimControls(whole.first(semicolon));
      return IsPlainWord(word) ? QString::fromLatin1(word) : QString();
    }
    const LineEnd after = LineEndAt(text, end);
    if (after == LineEnd::kNone) return {};
    begin = end + (after == LineEnd::kCrLf ? 2 : 1);
  }
}

std::vector<SettingsFinding> CheckSettingsText(const QByteArray& content) {
  return Checker(content).Run();
}

}  // namespace orvandel
