/*
 * Holds the fixed tables of effects and groups and gives read-only access to them. The place of a
 * record in its table is the effect index, which the rest of the program uses to address an
 * effect's setting and its site bytes, so records must not be reordered to change the display. The
 * display order comes from each record's window position, which is inverted once, at compile time,
 * into a list of effect indexes. All tables have static storage, so the references handed out stay
 * valid for the whole run.
 */
#include "core/effect_catalogue.h"

namespace orvandel {
namespace {

// clang-format off
constexpr std::array<EffectRecord, kEffectCount> kRecords{{
  // key                        label                                 group        row field box     level box     label      window position
  {"AllowArtillery",          "Allow artillery",                    "GroupBox6", 1, "ComboBox27", "SpinEdit27", "Label27", 18},
  {"AllowAssault",            "Allow assaults",                     "GroupBox6", 2, "ComboBox23", "SpinEdit23", "Label23", 19},
  {"ExploreWithAllArmy",      "Explore with all armies",            "GroupBox6", 3, "ComboBox24", "SpinEdit24", "Label24", 20},
  {"AllowLevel2Fort",         "Level 2 Forts",                      "GroupBox4", 2, "ComboBox9",  "SpinEdit9",  "Label9",  13},
  {"AllowLevel3Fort",         "Level 3 Forts",                      "GroupBox4", 3, "ComboBox10", "SpinEdit10", "Label11", 14},
  {"AllowLevel4Fort",         "Level 4 Forts",                      "GroupBox4", 4, "ComboBox11", "SpinEdit11", "Label10", 15},
  {"AllowLevel5Fort",         "Level 5 Forts",                      "GroupBox4", 5, "ComboBox12", "SpinEdit12", "Label12", 16},
  {"AllowConscriptionCenter", "Level 6 Forts + Conscript. centers", "GroupBox4", 6, "ComboBox13", "SpinEdit13", "Label13", 17},
  {"AllowWeaponsManufactory", "Weapons",                            "GroupBox1", 1, "ComboBox16", "SpinEdit16", "Label16", 4},
  {"AllowTransports",         "Allow transports",                   "GroupBox5", 1, "ComboBox22", "SpinEdit22", "Label22", 21},
  {"AllowNavalManufactory",   "Naval equipment",                    "GroupBox1", 2, "ComboBox17", "SpinEdit17", "Label17", 5},
  {"IncreaseSeaSightrange",   "Increase sea sight range",           "GroupBox5", 2, "ComboBox14", "SpinEdit14", "Label14", 22},
  {"ExploreWithAllNavy",      "Explore with all navies",            "GroupBox5", 3, "ComboBox15", "SpinEdit15", "Label15", 23},
  {"AllowShipyard",           "Shipyards",                          "GroupBox4", 1, "ComboBox8",  "SpinEdit8",  "Label8",  12},
  {"CancelStormEffect",       "Cancel storm effect",                "GroupBox5", 4, "ComboBox20", "SpinEdit20", "Label21", 24},
  {"CancelNavalAttrition",    "Cancel naval attrition",             "GroupBox5", 5, "ComboBox21", "SpinEdit21", "Label20", 25},
  {"AllowTaxCollector",       "Tax collectors",                     "GroupBox2", 1, "ComboBox1",  "SpinEdit1",  "Label1",  9},
  {"AllowFineArtsAcademy",    "Fine Arts",                          "GroupBox1", 5, "ComboBox25", "SpinEdit25", "Label25", 8},
  {"AllowChiefJudge",         "Chief judges",                       "GroupBox2", 2, "ComboBox2",  "SpinEdit2",  "Label2",  10},
  {"AllowGoodsManufactory",   "Goods",                              "GroupBox1", 3, "ComboBox18", "SpinEdit18", "Label19", 6},
  {"AllowGovernors",          "Governors",                          "GroupBox2", 3, "ComboBox3",  "SpinEdit3",  "Label4",  11},
  {"AllowMerchants",          "Merchants",                          "GroupBox3", 1, "ComboBox4",  "SpinEdit4",  "Label3",  0},
  {"AllowTradingPosts",       "Trading Posts",                      "GroupBox3", 2, "ComboBox5",  "SpinEdit5",  "Label5",  1},
  {"AllowMonopolies",         "Monopolies",                         "GroupBox3", 3, "ComboBox6",  "SpinEdit6",  "Label6",  2},
  {"AllowTradeEmbargos",      "Trade Embargos",                     "GroupBox3", 4, "ComboBox7",  "SpinEdit7",  "Label7",  3},
  {"AllowBrewery",            "Brewery",                            "GroupBox1", 4, "ComboBox19", "SpinEdit19", "Label18", 7},
}};

// The order here must agree with the window positions in the records: GroupBox3 has positions 0 to
// 3, GroupBox1 4 to 8, GroupBox2 9 to 11, GroupBox4 12 to 17, GroupBox6 18 to 20 and GroupBox5 21
// to 25. Moving a group means renumbering its records as well. The names must match the groupBox
// texts of the records.
constexpr std::array<EffectGroup, 6> kGroups{{
  {"GroupBox3", "Trade"},
  {"GroupBox1", "Manufactories"},
  {"GroupBox2", "Province officials"},
  {"GroupBox4", "Other improvements"},
  {"GroupBox6", "Land army effects"},
  {"GroupBox5", "Naval effects"},
}};
// clang-format on

constexpr std::array<int, kEffectCount> MakeWindowOrder() {
  std::array<int, kEffectCount> order{};
  // Turns "effect k stands at position p" into "position p shows effect k". AllowMerchants has
  // index 21 and position 0, so order[0] becomes 21; AllowArtillery has index 0 and position 18,
  // so order[18] becomes 0. The positions must be 0 to 25, each used once: a repeated one would
  // drop an effect and leave another slot at its initial 0, listing effect 0 twice.
  for (int k = 0; k < kEffectCount; ++k) order[kRecords[k].windowPosition] = k;
  return order;
}

// Being constexpr, this is ready before any code runs, and a window position outside the array
// stops the build.
constexpr std::array<int, kEffectCount> kWindowOrder = MakeWindowOrder();

}  // namespace

const std::array<EffectRecord, kEffectCount>& EffectCatalogue::Records() { return kRecords; }

// at() checks the index and throws std::out_of_range outside 0 to 25; a negative index converts to
// a huge unsigned one and throws too.
const EffectRecord& EffectCatalogue::Record(int effectIndex) { return kRecords.at(effectIndex); }

// The values are effect indexes, ready for Record() and EditState::Effects; the place in the list
// is the window position.
const std::array<int, kEffectCount>& EffectCatalogue::WindowOrder() { return kWindowOrder; }

const std::array<EffectGroup, 6>& EffectCatalogue::Groups() { return kGroups; }

}  // namespace orvandel
