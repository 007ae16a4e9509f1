/*
 * Feeds settings texts to CheckSettingsText and compares the complete list of findings, in order
 * and word for word. A finding carries a line number, or 0 when it concerns the whole file, and
 * these come first. Most tests are tables run through ExpectFindings; texts that need computed
 * bytes are built in the test itself. The expected messages describe what the settings reader
 * would do with the same text, so a change to the reader's rules has to be followed here.
 */
#include "settings/settings_checker.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string_view>

#include "qt_printers.h"
#include "settings/settings_reader.h"

namespace orvandel {

// GoogleTest finds this through the namespace of SettingsFinding, so it has to stay outside the
// unnamed namespace below; there it would not be found and failures would not show the message.
void PrintTo(const SettingsFinding& finding, std::ostream* os) {
  *os << finding.line << ": " << finding.message.toStdString();
}

namespace {

using namespace std::string_view_literals;

// Passes the length along, because a QByteArray made from a bare char pointer ends at the first
// zero byte.
QByteArray Bytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A text with a zero byte in it needs the sv suffix: a plain literal turned into a string_view
// stops at that byte. An empty findings list means that the checker must stay silent.
struct Case {
  const char* what;
  std::string_view text;  // string_view literals keep zero bytes
  std::vector<SettingsFinding> findings;
};

void ExpectFindings(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(CheckSettingsText(Bytes(c.text)), c.findings) << c.what;
  }
}

const QString kLfAlone = "is never read: the line before it ends in LF alone, not CR LF";
const QString kCrAlone = "is never read: the line before it ends in CR alone, not CR LF";

// Several rows sit right on a limit: $A is 10, the most for infra, and 0x3C is 60, the most for
// naval. A missing level is no finding either. "AlowMrchnts" lacks three letters of AllowMerchants
// and passes as a remark, while "AlowMerchnts", which lacks two, is reported as a typo in a later
// test.
TEST(SettingsChecker, FindsNothingInRemarksTitlesAndShorthands) {
  ExpectFindings({
      {"clean file",
       "My settings; 2024\r\n"
       "AllowMerchants;trade;2\r\n"
       "AllowArtillery; land ;60 ; was 20\r\n"
       "\r\n"
       "AllowShipyard;naval\r\n"
       "AllowGovernors;infra;\r\n"
       "AllowLevel2Fort;infra;$A\r\n"
       "AllowBrewery;naval;0x3C;note\r\n"
       "// remark; not a key\r\n"
       "# AllowMerchants;land;5\r\n"
       "; comment\r\n"
       "no semicolon here\r\n"
       "Allow_Merchants;land;5\r\n",
       {}},
      {"words on the title line", "Settings;v2\r\nAllowMerchants;trade;2", {}},
      {"a level of 0 and blanks the reader trims", "x\r\nAllowMerchants;\ttrade\t;\t0\t\r\n", {}},
      {"remarks whose first word is far from every key",
       "x\r\nNote; forts are "
       "cheaper\r\nFoo;bar\r\nAlowMrchnts;trade;1\r\nAllowMerchants;trade;2\r\n",
       {}},
  });
}

// apply says that it found no key and that check tells why: check must find
// something in every such file.
TEST(SettingsChecker, FindsAFileInWhichTheReaderFindsNoKey) {
  const SettingsFinding noKey{0,
                              "no settings key found, so the file changes nothing; a setting is a "
                              "line \"key;field;level\" after the title line"};
  const SettingsFinding zeroByte{3, "a zero byte ends the text here; nothing after it is read"};
  ExpectFindings({
      {"empty file", "", {noKey}},
      {"a title alone", "My campaign\r\n", {noKey}},
      {"remarks alone", "x\r\n// AllowMerchants was land 2; now free\r\nNote; later\r\n", {noKey}},
      {"another kind of file", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR;"sv, {noKey, zeroByte}},
      {"keys only after a zero byte", "x\r\n\r\n\0AllowMerchants;trade;2\r\n"sv, {noKey, zeroByte}},
      // Where a key line goes unread, its own finding tells why.
      {"a key on the title line only",
       "AllowMerchants;trade;2\r\n",
       {{1, "\"AllowMerchants\" on the first line is never read: the first line is a title"}}},
      {"a mistyped key only",
       "x\r\nAllowMerchant;trade;2\r\n",
       {{2, "\"AllowMerchant\" is not a key; did you mean \"AllowMerchants\"?"}}},
  });

  // Bytes that are no text at all, whatever else they give.
  std::mt19937 bytes(2024);
  // The fixed seed gives the same bytes on every run. Only the first finding is compared, as the
  // others depend on what the noise happens to hold.
  QByteArray noise(64 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(bytes() & 0xFF);
  const std::vector<SettingsFinding> findings = CheckSettingsText(noise);
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings.front(), noKey);
}

// Two ways of counting lines meet here. The checker numbers lines as an editor shows them, ending
// at LF, CR or CR LF, while the reader ends a line at CR LF only. Without a single CR LF the whole
// text is one title line and nothing is read; with at least one, the file-wide message speaks of
// "some lines" instead.
TEST(SettingsChecker, FindsLinesEndingInLfOrCrAlone) {
  ExpectFindings({
      {"LF line ends",
       "title\nAllowMerchants;trade;2\nAllowBrewery;land;5\n",
       {{0,
         "the file has LF line ends, so nothing in it is read; save it with CR LF (Windows) "
         "line ends"},
        {2, "\"AllowMerchants\" " + kLfAlone},
        {3, "\"AllowBrewery\" " + kLfAlone}}},
      {"LF alone at the very start",
       "\nAllowMerchants;trade;2",
       {{0,
         "the file has LF line ends, so nothing in it is read; save it with CR LF (Windows) "
         "line ends"},
        {2, "\"AllowMerchants\" " + kLfAlone}}},
      {"a read line runs on to the next CR LF",
       "title\r\nAllowMerchants;trade;2\nAllowBrewery;land;5\r\nAllowShipyard;naval;1\r\n",
       {{0, "some lines end in LF alone; save the file with CR LF (Windows) line ends"},
        {2, "the line ends in LF alone: the reader reads on to the end of line 3"},
        {2, "level \"2\\nAllowBrewery\" is not a whole number; read as 0"},
        {3, "\"AllowBrewery\" " + kLfAlone}}},
      {"a level the next line gives, unseen in an editor",
       "title\r\nAllowMerchants;land\n;7\n\r\n",
       {{0, "some lines end in LF alone; save the file with CR LF (Windows) line ends"},
        {2, "the line ends in LF alone: the reader reads on to the end of line 3"}}},
      {"an LF alone right before CR LF or the end takes nothing more",
       "title\r\nAllowMerchants;trade;2\n\r\nAllowBrewery;land;5\n",
       {}},
      {"CR line ends",
       "title\rAllowMerchants;trade;2\rAllowBrewery;land;5\r",
       {{0,
         "the file has CR line ends (old Mac), so nothing in it is read; save it with CR LF "
         "(Windows) line ends"},
        {2, "\"AllowMerchants\" " + kCrAlone},
        {3, "\"AllowBrewery\" " + kCrAlone}}},
      {"a CR alone among CR LF: the key after it is never read; a CR ends a line",
       "title\r\nAllowMerchants;land;5;note\rAllowBrewery;land;5\r\nAllowShipyard;Naval;1\r\n",
       {{0, "some lines end in CR alone; save the file with CR LF (Windows) line ends"},
        {2, "the line ends in CR alone: the reader reads on to the end of line 3"},
        {3, "\"AllowBrewery\" " + kCrAlone},
        {4,
         "field \"Naval\" is read as trade; the fields are land, naval, infra and trade (small "
         "letters)"}}},
      {"a level the next line gives after a CR alone",
       "title\r\nAllowMerchants;land\r;7\r\n",
       {{0, "some lines end in CR alone; save the file with CR LF (Windows) line ends"},
        {2, "the line ends in CR alone: the reader reads on to the end of line 3"}}},
      {"a CR alone right before CR LF or the end takes nothing more; remarks may hold one",
       "title\rmore title\r\nAllowMerchants;trade;2\r\r\nAllowBrewery;Land;5\r",
       {{5,
         "field \"Land\" is read as trade; the fields are land, naval, infra and trade (small "
         "letters)"}}},
      {"LF and CR alone, no CR LF",
       "title\nAllowMerchants;trade;2\rAllowBrewery;land;5",
       {{0,
         "the file has LF and CR line ends, so nothing in it is read; save it with CR LF "
         "(Windows) line ends"},
        {2, "\"AllowMerchants\" " + kLfAlone},
        {3, "\"AllowBrewery\" " + kCrAlone}}},
      {"LF and CR alone among CR LF",
       "title\r\nAllowMerchants;trade;2\nAllowBrewery;land;5\rAllowShipyard;naval;1\r\n",
       {{0, "some lines end in LF or CR alone; save the file with CR LF (Windows) line ends"},
        {2, "the line ends in LF alone: the reader reads on to the end of line 4"},
        {2, "level \"2\\nAllowBrewery\" is not a whole number; read as 0"},
        {3, "\"AllowBrewery\" " + kLfAlone},
        {4, "\"AllowShipyard\" " + kCrAlone}}},
  });
}

// The reader wants the key at the very start of a line with ";" right after it. In the second case
// nothing at all is read, yet the "no settings key found" message stays away, because each key
// line already has its own reason.
TEST(SettingsChecker, FindsKeyLinesTheReaderNeverReaches) {
  ExpectFindings({
      {"first line",
       "AllowMerchants;trade;2\r\nAllowBrewery;land;5",
       {{1, "\"AllowMerchants\" on the first line is never read: the first line is a title"}}},
      {"blanks around the key",
       "x\r\n AllowMerchants;trade;2\r\nAllowBrewery\t;land;5",
       {{2,
         "\"AllowMerchants\" is never read: blanks around the key; start the line with "
         "\"AllowMerchants;\""},
        {3,
         "\"AllowBrewery\" is never read: blanks around the key; start the line with "
         "\"AllowBrewery;\""}}},
  });
}

// A key that differs in letter case alone gets a message of its own. The other typos are one
// letter missing, one too many, and two missing.
TEST(SettingsChecker, NamesTheNearestKeyForMistypedKeys) {
  ExpectFindings({{"typos and letter case",
                   "x\r\n"
                   "AllowMerchant;trade;2\r\n"
                   "allowbrewery;land;5\r\n"
                   "AllowLevel2FortX;naval;5\r\n"
                   "AlowMerchnts;trade;1\r\n",
                   {{2, "\"AllowMerchant\" is not a key; did you mean \"AllowMerchants\"?"},
                    {3,
                     "\"allowbrewery\" is not a key (letter case counts); did you mean "
                     "\"AllowBrewery\"?"},
                    {4, "\"AllowLevel2FortX\" is not a key; did you mean \"AllowLevel2Fort\"?"},
                    {5, "\"AlowMerchnts\" is not a key; did you mean \"AllowMerchants\"?"}}}});
}

TEST(SettingsChecker, OnlyTheFirstLineTheReaderReachesCounts) {
  ExpectFindings({
      {"set again; the later lines' values are not checked",
       "x\r\nAllowMerchants;trade;2\r\nAllowBrewery;land;5\r\nAllowMerchants;Land;many",
       {{4, "\"AllowMerchants\" is set again; only line 2 counts"}}},
      {"an unread first line does not count",
       "AllowMerchants;trade;1\r\nAllowMerchants;trade;2\r\nAllowMerchants;trade;3",
       {{1, "\"AllowMerchants\" on the first line is never read: the first line is a title"},
        {3, "\"AllowMerchants\" is set again; only line 2 counts"}}},
  });
}

// The level is checked against the field as it is read, not as written: "Land" becomes trade, so
// 11 is over the limit of 10 although land allows 60. The field finding comes before the level
// finding of the same line. A level that does not fit a byte is reported by what is stored, $12C =
// 300 and 300 - 256 = 44, and not by the window's limit.
TEST(SettingsChecker, FindsFieldsAndLevelsTheReaderChanges) {
  ExpectFindings({{"fields",
                   "x\r\n"
                   "AllowMerchants;Land;2\r\n"
                   "AllowBrewery;\r\n"
                   "AllowShipyard;;\r\n"
                   "AllowGovernors; la nd ;3\r\n",
                   {{2,
                     "field \"Land\" is read as trade; the fields are land, naval, infra and "
                     "trade (small letters)"},
                    {3, "no field is given; read as trade"},
                    {4, "no field is given; read as trade"},
                    {5,
                     "field \"la nd\" is read as trade; the fields are land, naval, infra and "
                     "trade (small letters)"}}},
                  {"levels",
                   "x\r\n"
                   "AllowMerchants;trade;many\r\n"
                   "AllowBrewery;land;60\r\n"
                   "AllowShipyard;naval;61\r\n"
                   "AllowGovernors;infra;15\r\n"
                   "AllowTaxCollector;Land;11\r\n"
                   "AllowArtillery;land;300\r\n"
                   "AllowAssault;land;-1\r\n"
                   "AllowMonopolies;trade;$A\r\n"
                   "AllowTransports;naval;$12C\r\n"
                   "AllowChiefJudge;trade;12.5;note\r\n"
                   "AllowFineArtsAcademy;land;1\t2\r\n",
                   {{2, "level \"many\" is not a whole number; read as 0"},
                    {4, "level 61 is over 60, the window's limit for naval"},
                    {5, "level 15 is over 10, the window's limit for infra"},
                    {6,
                     "field \"Land\" is read as trade; the fields are land, naval, infra and "
                     "trade (small letters)"},
                    {6, "level 11 is over 10, the window's limit for trade"},
                    {7, "level 300 is stored as byte 44, which the game reads as 44"},
                    {8,
                     "level -1 is stored as byte 255, which the game reads as -1: every level "
                     "meets it"},
                    {10, "level $12C (300) is stored as byte 44, which the game reads as 44"},
                    {11, "level \"12.5\" is not a whole number; read as 0"},
                    {12, "level \"1\\t2\" is not a whole number; read as 0"}}}});
}

// The game compares the stored byte sign-extended: 128..255 are below every level.
TEST(SettingsChecker, LevelsSayWhatTheGameComparesWith) {
  // Up to 127 the byte and the level are the same, so only the window's limit can be exceeded.
  // From 128 the byte reads as negative: 200 - 256 = -56. Levels outside a byte are wrapped first:
  // 256 gives 0, and -129 + 256 gives 127, which is positive again, so the note that every level
  // meets it is absent there.
  const struct {
    std::string_view line;
    QString message;  // empty: no finding
  } cases[] = {
      {"land;60", ""},
      {"trade;10", ""},
      {"land;127", "level 127 is over 60, the window's limit for land"},
      {"trade;127", "level 127 is over 10, the window's limit for trade"},
      {"land;128",
       "level 128 is stored as byte 128, which the game reads as -128: every level meets it"},
      {"land;200",
       "level 200 is stored as byte 200, which the game reads as -56: every level meets it"},
      {"naval;$FF",
       "level $FF (255) is stored as byte 255, which the game reads as -1: every level meets it"},
      {"land;256", "level 256 is stored as byte 0, which the game reads as 0"},
      {"trade;300", "level 300 is stored as byte 44, which the game reads as 44"},
      {"land;-1",
       "level -1 is stored as byte 255, which the game reads as -1: every level meets it"},
      {"land;-128",
       "level -128 is stored as byte 128, which the game reads as -128: every level meets it"},
      {"land;-129", "level -129 is stored as byte 127, which the game reads as 127"},
  };
  for (const auto& c : cases) {
    std::vector<SettingsFinding> expected;
    if (!c.message.isEmpty()) expected.push_back({2, c.message});
    EXPECT_EQ(CheckSettingsText("x\r\nAllowBrewery;" + Bytes(c.line)), expected) << c.line;
  }
}

// A UTF-16 file as an editor saves it: the mark, then two bytes per character.
QByteArray Utf16(std::string_view ascii, bool bigEndian) {
  QByteArray bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // For ASCII the high byte is zero: "T" becomes 54 00, or 00 54 in big-endian order. The zero has
  // to be made with a count, as a "\0" literal would add nothing.
  for (const char c : ascii) bytes += bigEndian ? QByteArray(1, '\0') + c : c + QByteArray(1, '\0');
  return bytes;
}

TEST(SettingsChecker, FindsTextSavedAsUtf8WithAMarkOrAsUtf16) {
  const QString utf8Mark =
      "the file starts with a UTF-8 byte order mark; the reader takes each byte as one character, "
      "so characters beyond ASCII are read as two or more; save it as 8-bit text (ANSI)";
  // In the second text the literal is split after the mark because "A" is a hex digit and would be
  // taken into the \xBF escape. Its key is still recognized behind the mark. The last text shows
  // that the bytes FF FE alone do not make a file UTF-16.
  ExpectFindings({
      {"UTF-8 with a mark", "\xEF\xBB\xBFTitle\r\nAllowMerchants;trade;2\r\n", {{1, utf8Mark}}},
      {"UTF-8 with a mark before a key on the first line",
       "\xEF\xBB\xBF"
       "AllowMerchants;trade;2\r\nAllowBrewery;Land;5",
       {{1, utf8Mark},
        {1, "\"AllowMerchants\" on the first line is never read: the first line is a title"},
        {2,
         "field \"Land\" is read as trade; the fields are land, naval, infra and trade (small "
         "letters)"}}},
      {"8-bit text whose title starts with the UTF-16 mark's characters",
       "\xFF\xFE title\r\nAllowMerchants;trade;2\r\n",
       {}},
  });
  // This must be the only finding. The text is full of zero bytes and has no readable key, but
  // messages about those would only hide the real cause.
  const std::vector<SettingsFinding> utf16{
      {0,
       "the file is UTF-16 text, so nothing in it is read; save it as 8-bit text (ANSI) with CR "
       "LF (Windows) line ends"}};
  for (const bool bigEndian : {false, true}) {
    EXPECT_EQ(CheckSettingsText(Utf16("Title\r\nAllowMerchants;trade;2\r\n", bigEndian)), utf16)
        << bigEndian;
  }
}

// In the first text the level 99 after the zero byte is over the naval limit, yet it gives no
// finding because the reader never gets there. In the second, the level is cut away with the rest,
// which counts as a missing level and is not reported.
TEST(SettingsChecker, FindsTheZeroByteThatEndsTheText) {
  ExpectFindings({
      {"between lines",
       "x\r\nAllowMerchants;trade;2\r\nAllow\0Brewery;land;5\r\nAllowShipyard;naval;99"sv,
       {{3, "a zero byte ends the text here; nothing after it is read"}}},
      {"inside a key line: the field is what comes before it",
       "x\r\nAllowMerchants;tr\0ade;2"sv,
       {{2,
         "field \"tr\" is read as trade; the fields are land, naval, infra and trade (small "
         "letters)"},
        {2, "a zero byte ends the text here; nothing after it is read"}}},
  });
}

TEST(SettingsChecker, FindsLinesCutAt1200Characters) {
  // The key part has 20 characters, so 1179 blanks and the "7" make exactly 1200. Had the "8" been
  // read too, 78 would be over the naval limit of 60 and give a second finding.
  const QByteArray key = "AllowShipyard;naval;";
  // "7" is the 1200th character of the line; "8" is cut off.
  const QByteArray cut = "x\r\n" + key + QByteArray(1200 - key.size() - 1, ' ') + "78\r\nz";
  // The parentheses keep the comma between the braces from splitting the macro's arguments.
  EXPECT_EQ(
      CheckSettingsText(cut),
      (std::vector<SettingsFinding>{{2, "line is cut at 1200 characters; the rest is not read"}}));
  // Exactly 1200 characters lose nothing, so there is no finding.
  const QByteArray whole = "x\r\n" + key + QByteArray(1200 - key.size() - 1, ' ') + "7\r\nz";
  EXPECT_TRUE(CheckSettingsText(whole).empty());

  // Long pieces are shortened in messages; long remarks are no finding.
  const QByteArray longLevel =
      "x\r\n" + key + QByteArray(50, 'a') + "\r\n# " + QByteArray(2000, ';');
  // Of the 50 letters the message shows 40 and then "...". The 2000 semicolons are also past the
  // cut, but a remark loses nothing that counts.
  EXPECT_EQ(CheckSettingsText(longLevel),
            (std::vector<SettingsFinding>{
                {2, "level \"" + QString(40, 'a') + "...\" is not a whole number; read as 0"}}));
}

}  // namespace
}  // namespace orvandel
