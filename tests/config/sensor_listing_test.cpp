/*
 * Pins down how a listing of systems is read in its two forms: a global listing, whose lines are
 * picked by a key, and an item profile, whose system lines all count. The tests write a file into
 * a temporary directory through global() or item_profile(), which also fill the request, then call
 * read() and look at the listing or at the exact error message. Both helpers reset the request, so
 * a test that alters one of its fields must do so after calling them. Tables of cases cover keys,
 * display modes, item names and the order in which failures are reported.
 */
#include "config/sensor_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/ascii.h"
#include "support/temp_directory.h"
#include "support/windows_saved.h"

namespace kolvameno {
namespace {

// A blank-padded key field of columns 9 to 18.
std::string key_field(const std::string& key) {
  std::string field = key;
  // Pads a short key with blanks but also cuts a longer one to ten characters, so the columns
  // behind the key never shift.
  field.resize(10, ' ');
  return field;
}

// Global-listing lines as the files write them: marker, key field, ": " in columns 19-20.
std::string system_line(const std::string& key, const std::string& list) {
  return "# GSNG: " + key_field(key) + ": " + list + "\n";
}
std::string sensor_line(const std::string& key, const std::string& value_from_column_21) {
  return "# GSNX: " + key_field(key) + ": " + value_from_column_21 + "\n";
}

// Names a parameterised case by its `name` field.
struct CaseName {
  // Works for any case struct with a `name` member. GoogleTest wants these names non-empty, unique
  // within the suite and made of ASCII letters and digits, so a new case cannot use blanks or
  // hyphens in its name.
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param_info) const {
    return param_info.param.name;
  }
};

// The leading comma matters: the parameter text ends where this comma stands, while a mark without
// it is still accepted as naming the sensor program.
constexpr const char* kMark = ",Sensor=\"SAP Kolvameno\"";

// GoogleTest builds a new fixture for each test, so listing_ starts empty and whatever a test
// finds in it was put there by its own reads.
class SensorListingTest : public ::testing::Test {
 protected:
  // The request start-up makes for the global listing with `parameters` as the parameter
  // text typed: its key is the first word of the upper-cased text.
  void global(const std::string& contents, const std::string& parameters) {
    const std::string upper = upper_cased(parameters);
    // Starting from a new request drops what an earlier call in the same test had set, such as
    // open_file or the item name.
    request_ = ListingRequest{};
    request_.path = directory() + kGlobalListingName;
    request_.global = true;
    // Without a blank, find returns npos and substr keeps the whole text; with a leading blank it
    // returns 0 and the key is empty. "Warehouse tranid=x" gives WAREHOUSE.
    request_.sensor_key = upper.substr(0, upper.find(' '));
    request_.second_argument = parameters;
    directory_.write(kGlobalListingName, contents);
  }

  // The same for the item profile, with the item name start-up took from "ITEM=".
  void item_profile(const std::string& contents, const std::string& item_name) {
    // `global` keeps the value of a new request, which selects the item-profile rules, and no
    // sensor key is set because these rules compare none.
    request_ = ListingRequest{};
    request_.path = directory() + kItemProfileName;
    request_.item_name = item_name;
    directory_.write(kItemProfileName, contents);
  }

  // The message of the listing's failure, or "" when it reads without one; the failure
  // itself in failure_.
  std::string read() {
    // listing_ is not cleared first, so a test that reads twice also shows that the second result
    // replaces the first instead of being added to it.
    failure_ = read_sensor_listing(request_, listing_);
    return failure_ ? failure_->message : std::string();
  }
  // Its reason, for a listing that cannot be read at all; "" for none.
  std::string unreadable_reason() const {
    // A reason counts only when the failure is also marked as an unreadable file; a failure found
    // in the contents gives "" here.
    return failure_ && failure_->unreadable_file ? failure_->reason : std::string();
  }

  std::string directory() const { return directory_.native() + separator(); }
  static std::string separator() {
    // The preferred separator is a wide character on Windows, hence the cast; it is ASCII on every
    // platform, so nothing is lost.
    return std::string(1, static_cast<char>(std::filesystem::path::preferred_separator));
  }

  testing::TempDirectory directory_;
  ListingRequest request_;
  SystemListing listing_;
  MaybeFailure failure_;
};

// The three WAREHOUSE system lines' parts are joined whatever the case of the key, and the STORES
// line is passed over. The first sensor line alone gives the mode and the item, so RFC-Close is
// ignored. The parameter text runs from the blank in column 20 up to the comma before Sensor, with
// the colon in Response:Time turned into a blank.
TEST_F(SensorListingTest, WorkedExampleOfTheGlobalListing) {
  global("# GSNG: WAREHOUSE : PRD.P00#QAS.P00#\n"
         "# GSNX: WAREHOUSE : Item=Response:Time TRANID=ZCHECK,Sensor=\"SAP Kolvameno\",Host\n"
         "# GSNG: Warehouse : DEV.P00#\n"
         "# GSNG: STORES    : TST.P00#\n"
         "# GSNX: WAREHOUSE : Item=RFC-Close:Time,Sensor=\"SAP Kolvameno\"\n",
         "Warehouse tranid=x");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, "PRD.P00#QAS.P00#DEV.P00#");
  EXPECT_EQ(listing_.display_name_mode, DisplayNameMode::Host);
  EXPECT_EQ(listing_.item_name, "Response Time");
  EXPECT_EQ(listing_.parameter_text.value_or("(none)"), " Item=Response Time TRANID=ZCHECK");
}

// Keys are the first word of the parameter text, filled with blanks to 10 and compared on
// their first 10 characters, without regard to case.
struct KeyCase {
  const char* name;
  const char* parameters;
  const char* key_field;  // columns 9 to 20 of the system and sensor lines
  bool matches;
};

class SensorKeyTest : public SensorListingTest,
                      public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SensorKeyTest, SelectsTheLinesOfItsKey) {
  const KeyCase& c = GetParam();
  const std::string field = c.key_field;
  // Ten columns of key and two behind it; any other length would move the list part and test
  // something else than the key.
  ASSERT_EQ(field.size(), 12u);
  // Both lines carry the same key field, so they match or miss together; a miss is therefore
  // reported as a sensor not found, which is checked before the missing systems.
  global("# GSNG: " + field + "A.P00#\n" + "# GSNX: " + field + "Item=Response:Time" + kMark +
             "\n",
         c.parameters);
  if (c.matches) {
    ASSERT_EQ(read(), "");
    EXPECT_EQ(listing_.systems, "A.P00#");
  } else {
    EXPECT_EQ(read(), std::string("Error 1030: Global Sensor ") + c.parameters + " not found...");
  }
}

// The near misses each differ from the padded key in one respect: STORE becomes "STORE     ",
// which differs from "STORES    " in the sixth character and from "STORE    X" only in the tenth.
// Twelve typed characters are cut to ten, so the last two can neither help nor prevent a match.
INSTANTIATE_TEST_SUITE_P(
    Keys, SensorKeyTest,
    ::testing::Values(
        KeyCase{"Short", "STORE TRANID=SU01", "STORE     : ", true},
        KeyCase{"ShortAgainstLongerField", "STORE", "STORES    : ", false},
        KeyCase{"ShortAgainstFieldWithoutPadding", "STORE", "STOREXXXXX: ", false},
        KeyCase{"ExactlyTen", "ABCDEFGHIJ", "ABCDEFGHIJ: ", true},
        KeyCase{"TenthCharacterCounts", "ABCDEFGHIJ", "ABCDEFGHIX: ", false},
        KeyCase{"PaddingToTheTenthCounts", "STORE", "STORE    X: ", false},
        KeyCase{"LongerThanTenUsesItsFirstTen", "ABCDEFGHIJKL tranid=x", "ABCDEFGHIJ: ",
                true},
        KeyCase{"ColumnsNineteenAndTwentyNotRead", "ABCDEFGHIJKL", "ABCDEFGHIJKL", true},
        KeyCase{"KeyAndLineInOtherCase", "store", "Store     : ", true},
        KeyCase{"EmptyParametersGiveABlankKey", "", "          : ", true},
        KeyCase{"BlankKeyAgainstAKeyedLine", "", "STORE     : ", false},
        KeyCase{"LeadingBlankGivesABlankKey", " STORE", "          : ", true}),
    CaseName{});

TEST_F(SensorListingTest, MarkersOfTheGlobalListingAreComparedWithoutCase) {
  // Only letter case is forgiven. The third line has a second blank behind the #, which moves its
  // marker by one column, and so C.P00# must not appear.
  global("# gsng: store     : A.P00#\n"
         "# Gsng: Store     : B.P00#\n"
         "#  GSNG: STORE     : C.P00#\n"
         "# gsnx: store     : Item=Response:Time" +
             std::string(kMark) + "\n",
         "STORE");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, "A.P00#B.P00#");
}

TEST_F(SensorListingTest, ListPartBeginsInColumn21AndValueInColumn20) {
  // Columns 19 and 20 hold "XY": the list part loses both, the value keeps the Y.
  global("# GSNG: STORE     XYA.P00#\n"
         "# GSNG: STORE     ZZ\n"     // ends right before column 21: adds nothing
         "# GSNG: STORE     \n"       // ends before column 19
         "# GSNX: STORE     XYItem=Response:Time TRANID=SU01" +
             std::string(kMark) + "\n",
         "STORE");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, "A.P00#");
  EXPECT_EQ(listing_.parameter_text.value_or("(none)"), "YItem=Response Time TRANID=SU01");
}

TEST_F(SensorListingTest, PartsAreJoinedInFileOrderWithNothingBetween) {
  global(system_line("STORE", "A.P00#B.P00") + system_line("OTHER", "X.P00#") +
             sensor_line("STORE", std::string("Item=Response:Time") + kMark) +
             system_line("store", "C.P00#"),
         "STORE");
  ASSERT_EQ(read(), "");
  // The first part does not end in #, so its last entry and the next part run together as
  // B.P00C.P00#. Whoever writes the listing has to close each part with #.
  EXPECT_EQ(listing_.systems, "A.P00#B.P00C.P00#");
}

struct ModeCase {
  const char* name;
  const char* tail;  // behind the sensor mark
  DisplayNameMode mode;
};

class DisplayNameModeTest : public SensorListingTest,
                            public ::testing::WithParamInterface<ModeCase> {};

// The mode depends on which keywords are present, not on where they stand: they are looked for in
// a fixed order and a later find replaces an earlier one. For ",Host,Alias" Alias is found first,
// then Host, and Host stays.
TEST_P(DisplayNameModeTest, LastKeywordInTheOrderProfileAliasHostSidWins) {
  global(system_line("STORE", "A.P00#") +
             sensor_line("STORE", std::string("Item=Response:Time") + kMark + GetParam().tail),
         "STORE");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.display_name_mode, GetParam().mode);
}

// The last three cases fix how loose the search is: the keyword needs its exact case and its
// comma, but nothing is required behind it, so ",Hostname" counts as Host.
INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayNameModeTest,
    ::testing::Values(ModeCase{"None", "", DisplayNameMode::Profile},
                      ModeCase{"Profile", ",Profile", DisplayNameMode::Profile},
                      ModeCase{"Alias", ",Alias", DisplayNameMode::Alias},
                      ModeCase{"Host", ",Host", DisplayNameMode::Host},
                      ModeCase{"Sid", ",Sid", DisplayNameMode::Sid},
                      ModeCase{"AliasAndHost", ",Alias,Host", DisplayNameMode::Host},
                      ModeCase{"HostBeforeAlias", ",Host,Alias", DisplayNameMode::Host},
                      ModeCase{"SidBeforeProfile", ",Sid,Profile", DisplayNameMode::Sid},
                      ModeCase{"ProfileAfterAlias", ",Alias,Profile", DisplayNameMode::Alias},
                      ModeCase{"KeywordCaseCounts", ",host,SID", DisplayNameMode::Profile},
                      ModeCase{"NeedsItsComma", " Host", DisplayNameMode::Profile},
                      ModeCase{"PartOfALongerWord", ",Hostname", DisplayNameMode::Host}),
    CaseName{});

TEST_F(SensorListingTest, KeywordsAreFoundInTheWholeLine) {
  // The key field itself holds ",Alias": the whole line is searched, as written.
  global("# GSNG: ,ALIAS    : A.P00#\n"
         "# GSNX: ,Alias    : Item=Response:Time" +
             std::string(kMark) + "\n",
         ",alias");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.display_name_mode, DisplayNameMode::Alias);
}

struct ItemCase {
  const char* name;
  std::string value;  // the sensor line's text from column 21
  std::string item_name;  // empty: Error 1026
  std::string parameter_text;
};

class ItemNameTest : public SensorListingTest, public ::testing::WithParamInterface<ItemCase> {};

// An empty expected name stands for a refusal, and the parameter text is then not compared.
// Otherwise name and parameter text are checked together, because both come from the same sensor
// line but end at different places.
TEST_P(ItemNameTest, TakesTheItemAfterItemEquals) {
  const ItemCase& c = GetParam();
  global(system_line("STORE", "A.P00#") + sensor_line("STORE", c.value), "STORE");
  if (c.item_name.empty()) {
    EXPECT_EQ(read(), "Error 1026: Global Item Idenification missing...");
    return;
  }
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.item_name, c.item_name);
  EXPECT_EQ(listing_.parameter_text.value_or("(none)"), c.parameter_text);
}

// Five characters more than an item name keeps.
const std::string kLongName(95, 'N');

// The name ends at the first comma or blank of the line as written, and its colon becomes a blank
// only afterwards; in the other order "Processing:Time" would end at "Processing". Colons are
// replaced throughout the parameter text, so SU01:X becomes "SU01 X". The limit of 90 applies to
// the name alone: the parameter text keeps all 95 characters. An item behind the sensor mark is
// still found, though the parameter text has ended by then.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemNameTest,
    ::testing::Values(
        ItemCase{"EndsAtComma", std::string("Item=RFC-Open:Time") + kMark, "RFC-Open Time",
                 " Item=RFC-Open Time"},
        ItemCase{"EndsAtBlank", std::string("Item=Processing:Time TRANID=SU01:X") + kMark,
                 "Processing Time", " Item=Processing Time TRANID=SU01 X"},
        ItemCase{"AfterTheSensorMark",
                 std::string("TRANID=SU01") + kMark + ",Item=RFC-Close:Time", "RFC-Close Time",
                 " TRANID=SU01"},
        ItemCase{"KeepsItsCase", std::string("Item=response:time") + kMark, "response time",
                 " Item=response time"},
        ItemCase{"CutTo90", "Item=" + kLongName + kMark, std::string(90, 'N'),
                 " Item=" + kLongName},
        ItemCase{"KeywordInOtherCase", std::string("ITEM=Response:Time") + kMark, "", ""},
        ItemCase{"FollowedByComma", std::string("Item=") + kMark, "", ""},
        ItemCase{"FollowedByBlank", std::string("Item= Response:Time") + kMark, "", ""},
        ItemCase{"NoItem", std::string("TRANID=SU01") + kMark, "", ""}),
    CaseName{});

// The line is accepted, so the check for the sensor program does not ask for the comma; only the
// cutting of the parameter text does.
TEST_F(SensorListingTest, ParameterTextWithoutSensorMarkEndsWithTheValue) {
  // The mark without a comma before it: nothing ends the parameter text early.
  global(system_line("STORE", "A.P00#") +
             sensor_line("STORE", "Item=Response:Time Sensor=\"SAP Kolvameno\""),
         "STORE");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.parameter_text.value_or("(none)"), " Item=Response Time Sensor=\"SAP Kolvameno\"");
}

// Once a sensor line of the key has been taken, later ones are not even checked: the second names
// another sensor program, yet there is no Error 1029, and its Host does not replace Sid. A line of
// another key is not checked either.
TEST_F(SensorListingTest, OnlyTheFirstSensorLineOfTheKeyCounts) {
  global(system_line("STORE", "A.P00#") +
             sensor_line("STORE", std::string("Item=RFC-Open:Time") + kMark + ",Sid") +
             sensor_line("STORE", "Item=Response:Time,Sensor=\"SAP Other\",Host") +
             sensor_line("OTHER", "Sensor=\"SAP Other\""),
         "STORE");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.item_name, "RFC-Open Time");
  EXPECT_EQ(listing_.display_name_mode, DisplayNameMode::Sid);
}

// The reason has a default, so only the cases with an unreadable file need to give one.
struct ErrorCase {
  const char* name;
  std::string contents;
  std::string message;
  std::string unreadable_reason = "";  // for a listing that cannot be read at all
};

class GlobalListingErrorTest : public SensorListingTest,
                               public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(GlobalListingErrorTest, ReportsTheFirstFailureInOrder) {
  const ErrorCase& c = GetParam();
  // The key is STORE after upper-casing, while the messages must repeat the text exactly as typed.
  global(c.contents, "store TRANID=su01");
  EXPECT_EQ(read(), c.message);
  EXPECT_EQ(unreadable_reason(), c.unreadable_reason);
  // A failure must leave nothing half filled. In several cases system lines had been read before
  // the error was found, and even those systems may not show in the listing.
  EXPECT_FALSE(listing_.parameter_text);
  EXPECT_EQ(listing_.item_name, "");
  EXPECT_EQ(listing_.systems, "");
  // The listing is closed on every way out (Windows cannot remove a file still open).
  std::error_code error;
  // remove returns true only if the file was there and is now gone, so this also fails when the
  // listing was never written under that name.
  EXPECT_TRUE(std::filesystem::remove(directory_.path() / kGlobalListingName, error))
      << error.message();
}

// Valid in itself, so a case that includes it fails because of its other lines or of the way the
// file was saved.
const std::string kGoodSensorLine = sensor_line("STORE", std::string("Item=Response:Time") + kMark);

// The order of checks is: sensor program (1029, as the line is met), sensor line found (1030),
// systems (1025), item (1026). Most cases break one rule; NoSystemsAndNoItem breaks two and must
// report 1025, the earlier one. A listing part that is empty counts as no system at all. The
// UTF-16 cases give the same message as a listing without the sensor line, and only the reason
// tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Errors, GlobalListingErrorTest,
    ::testing::Values(
        // 1029 at the first sensor line, before the later good one and before 1025.
        ErrorCase{"OtherSensorProgram",
                  sensor_line("STORE", "Item=Response:Time,Sensor=\"SAP Other\"") +
                      kGoodSensorLine,
                  "Error 1029: Invalid Sensor-Allocation..."},
        ErrorCase{"SensorMarkInOtherCase",
                  system_line("STORE", "A.P00#") +
                      sensor_line("STORE", "Item=Response:Time,Sensor=\"SAP KOLVAMENO\""),
                  "Error 1029: Invalid Sensor-Allocation..."},
        ErrorCase{"SensorMarkWithoutQuotes",
                  system_line("STORE", "A.P00#") +
                      sensor_line("STORE", "Item=Response:Time,Sensor=SAP Kolvameno"),
                  "Error 1029: Invalid Sensor-Allocation..."},
        ErrorCase{"SensorLineWithoutValue",
                  system_line("STORE", "A.P00#") + "# GSNX: STORE     : \n",
                  "Error 1029: Invalid Sensor-Allocation..."},
        // 1030 comes before 1025 and 1026, naming the second argument as typed.
        ErrorCase{"NoSensorLine", "", "Error 1030: Global Sensor store TRANID=su01 not found..."},
        ErrorCase{"SensorLineOfAnotherKey",
                  system_line("STORE", "A.P00#") +
                      sensor_line("STORES", std::string("Item=Response:Time") + kMark),
                  "Error 1030: Global Sensor store TRANID=su01 not found..."},
        ErrorCase{"NoSystemsAndNoItem", sensor_line("STORE", std::string("TRANID=X") + kMark),
                  "Error 1025: Global Server Listing missing..."},
        ErrorCase{"OnlyEmptyListParts", system_line("STORE", "") + kGoodSensorLine,
                  "Error 1025: Global Server Listing missing..."},
        ErrorCase{"NoItem", system_line("STORE", "A.P00#") +
                                sensor_line("STORE", std::string("TRANID=X") + kMark),
                  "Error 1026: Global Item Idenification missing..."},
        // Saved as UTF-16, a listing cannot be read: its first check fails, and says why.
        ErrorCase{"SavedAsUtf16", kvtest::in_utf16(system_line("STORE", "A.P00#") + kGoodSensorLine),
                  "Error 1030: Global Sensor store TRANID=su01 not found...",
                  "SAP Dravilon.Gbl is saved as UTF-16; save it as ANSI"},
        ErrorCase{"SavedAsUtf16WithoutMark",
                  kvtest::in_utf16(system_line("STORE", "A.P00#") + kGoodSensorLine,
                                   kvtest::Utf16::LittleEndianWithoutMark),
                  "Error 1030: Global Sensor store TRANID=su01 not found...",
                  "SAP Dravilon.Gbl is saved as UTF-16; save it as ANSI"}),
    CaseName{});

// As Notepad's "UTF-8" saves them: the byte-order mark is no part of the first line.
TEST_F(SensorListingTest, ListingsWithAByteOrderMarkAreRead) {
  // If the mark stayed in front of the first line, that line would not begin with its marker, its
  // system would be lost and the read would end in Error 1025.
  global(std::string(kvtest::kUtf8Mark) + system_line("STORE", "A.P00#") + kGoodSensorLine,
         "STORE");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, "A.P00#");
  item_profile(std::string(kvtest::kUtf8Mark) + "# Gsng: ------------B.P00#\r\n", "Response Time");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, "B.P00#");
}

TEST_F(SensorListingTest, MissingGlobalListingIsNamedByItsBareName) {
  global("", "STORE");
  // The empty file written above lies under the usual name, so this path leads to nothing. The
  // message still gives the listing's usual name, not the one in the path.
  request_.path = directory() + "Nothing Here.Gbl";
  EXPECT_EQ(read(), "Error 10x1: ProFile SAP Dravilon.Gbl is missing...");
}

TEST_F(SensorListingTest, EmptySecondArgumentIsNamedAsEmpty) {
  global(system_line("STORE", "A.P00#"), "");
  request_.second_argument = "";
  // Two blanks stand side by side because the empty argument is put between them unchanged.
  EXPECT_EQ(read(), "Error 1030: Global Sensor  not found...");
}

TEST_F(SensorListingTest, CrLfAndALoneCrAtTheEndAreLineEnds) {
  // The last line ends in a CR with no LF behind it. If that CR were kept, it would follow C.P00#
  // in the systems.
  global("# GSNG: STORE     : A.P00#B.P00#\r\n"
         "# GSNX: STORE     : Item=Response:Time TRANID=SU01" +
             std::string(kMark) + ",Alias\r\n" + "# GSNG: STORE     : C.P00#\r",
         "STORE");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, "A.P00#B.P00#C.P00#");
  EXPECT_EQ(listing_.display_name_mode, DisplayNameMode::Alias);
  EXPECT_EQ(listing_.parameter_text.value_or("(none)"), " Item=Response Time TRANID=SU01");
}

TEST_F(SensorListingTest, ItemNameAtTheEndOfACrLfLineHoldsNoCr) {
  // The item stands last on the line, where a CR that was left over would become part of its name.
  global(system_line("STORE", "A.P00#") + "# GSNX: STORE     : " + kMark + ",Item=Response:Time\r\n",
         "STORE");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.item_name, "Response Time");
}

TEST_F(SensorListingTest, LongLinesAreReadIn199CharacterPieces) {
  // A system line of 230 characters: its first 199 count, the rest is a line of its own that
  // matches nothing. A comment of 199 characters followed on the same line by a system line:
  // the second piece is a system line.
  std::string long_list;
  // Each entry has 9 characters, so the loop stops after 24 of them, at 216, and the line has 236
  // with its 20 columns. The first piece holds 199 - 20 = 179 characters of the list: 19 whole
  // entries and 8 characters of the twentieth, which loses its #.
  for (int i = 0; long_list.size() < 210; ++i) long_list += "S" + std::to_string(100 + i) + ".P00#";
  const std::string long_line = "# GSNG: STORE     : " + long_list;
  global(long_line + "\n" + std::string(199, 'x') + "# GSNG: STORE     : B.P00#\n" +
             kGoodSensorLine,
         "STORE");
  ASSERT_EQ(read(), "");
  // B.P00# is joined directly to the cut entry. It is found only because the 199 characters of x
  // fill exactly one piece, which puts the marker behind them at the start of the next.
  EXPECT_EQ(listing_.systems, long_line.substr(20, 179) + "B.P00#");
}

TEST_F(SensorListingTest, LineOfExactly199CharactersIsOneLine) {
  // 20 columns, then 179 characters of list part; the line end belongs to the piece.
  std::string list(173, 'A');
  // The final X sits at character 199, so a piece that ended one character early would lose it and
  // the comparison below would fail.
  list += ".P00#X";  // 179 characters
  global("# GSNG: STORE     : " + list + "\n# GSNG: STORE     : B.P00#\n" + kGoodSensorLine,
         "STORE");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, list + "B.P00#");
}

// The whole list is held, however many entries it has.
TEST_F(SensorListingTest, HoldsAListingOf600Entries) {
  std::string contents;
  std::string expected;
  for (int line = 0; line < 50; ++line) {
    std::string part;
    // Twelve entries of 10 characters and the 20 columns make 140, so each line fits in one piece
    // and no entry is cut. The numbers run from 1000 to 1599 without repeats, so a lost or swapped
    // line shows in the comparison.
    for (int i = 0; i < 12; ++i) part += "S" + std::to_string(1000 + line * 12 + i) + ".P00#";
    contents += system_line("STORE", part);
    expected += part;
  }
  global(contents + kGoodSensorLine, "STORE");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, expected);
  EXPECT_EQ(std::count(listing_.systems.begin(), listing_.systems.end(), '#'), 600);
}

// A listing far larger than a profile is read whole: about 200,000 entries, over 2 MB.
TEST_F(SensorListingTest, HoldsAListingOfMegabytes) {
  std::string contents;
  std::string part;
  // Fourteen entries of 12 characters give 168, and 188 with the 20 columns, which is still below
  // the 199 of one piece.
  for (int i = 0; i < 14; ++i) part += "S" + std::to_string(100000 + i) + ".P00#";
  // The integer division gives 14285 lines of 189 bytes, about 2.7 million in all. Every line
  // repeats the same part, so only the number of entries is checked: 14285 * 14 = 199990.
  for (int line = 0; line < 200000 / 14; ++line) contents += system_line("STORE", part);
  ASSERT_GT(contents.size(), std::size_t{2} << 20);
  global(contents + kGoodSensorLine, "STORE");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(std::count(listing_.systems.begin(), listing_.systems.end(), '#'), 200000 / 14 * 14);
}

TEST_F(SensorListingTest, ItemProfileTakesEveryGsngLineInItsExactCase) {
  // Only the spelling "# Gsng: " counts, and columns 9 to 20 may hold anything, since no key is
  // compared. Lines that end before column 21, such as "# Gsng: Z", add nothing and are no error.
  // The sensor line is not used at all: its Host leaves the mode at Profile, and the item name
  // stays the one from the request.
  item_profile("# Gsng: anything  : A.P00#\n"
               "# GSNG: STORE     : X.P00#\n"
               "# gsng: store     : Y.P00#\n"
               "# GSNX: STORE     : Item=RFC-Open:Time" +
                   std::string(kMark) + ",Host\n" + "# Gsng: Z\n" +
                   "# Gsng: 123456789012B.P00#C.P00#\r\n" + "# Gsng: \r\n" +
                   "some comment\n",
               "Response Time");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, "A.P00#B.P00#C.P00#");
  EXPECT_EQ(listing_.display_name_mode, DisplayNameMode::Profile);
  EXPECT_EQ(listing_.item_name, "Response Time");
  EXPECT_FALSE(listing_.parameter_text);  // the run keeps its own
}

TEST_F(SensorListingTest, ItemProfileHoldsAListingOf500Entries) {
  std::string contents;
  std::string expected;
  for (int line = 0; line < 50; ++line) {
    std::string part;
    // Ten entries of 10 characters stay well within one piece; the numbers run from 1000 to 1499,
    // so the order of the lines is checked too.
    for (int i = 0; i < 10; ++i) part += "P" + std::to_string(1000 + line * 10 + i) + ".P00#";
    contents += "# Gsng: ------------" + part + "\n";
    expected += part;
  }
  item_profile(contents, "Response Time");
  ASSERT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, expected);
  EXPECT_EQ(std::count(listing_.systems.begin(), listing_.systems.end(), '#'), 500);
}

// Carries the item name as well, because an item profile takes it from the request and not from
// the file.
struct ItemProfileErrorCase {
  const char* name;
  std::string contents;
  std::string item_name;
  std::string message;
  std::string unreadable_reason = "";  // for a listing that cannot be read at all
};

class ItemProfileErrorTest : public SensorListingTest,
                             public ::testing::WithParamInterface<ItemProfileErrorCase> {};

TEST_P(ItemProfileErrorTest, ReportsTheFirstFailureInOrder) {
  const ItemProfileErrorCase& c = GetParam();
  item_profile(c.contents, c.item_name);
  EXPECT_EQ(read(), c.message);
  EXPECT_EQ(unreadable_reason(), c.unreadable_reason);
}

// With neither a system line nor an item, the missing systems are reported first. The two UTF-16
// cases have an item name, and their 1025 comes with a reason that names the file and says how to
// save it.
INSTANTIATE_TEST_SUITE_P(
    Errors, ItemProfileErrorTest,
    ::testing::Values(
        ItemProfileErrorCase{"NoSystemLine", "# GSNG: STORE     : A.P00#\n", "Response Time",
                             "Error 1025: Global Server Listing missing..."},
        ItemProfileErrorCase{"NoSystemLineAndNoItem", "", "",
                             "Error 1025: Global Server Listing missing..."},
        ItemProfileErrorCase{"EmptyItem", "# Gsng: ------------A.P00#\n", "",
                             "Error 1026: Global Item Idenification missing..."},
        ItemProfileErrorCase{"SavedAsUtf16", kvtest::in_utf16("# Gsng: ------------A.P00#\r\n"),
                             "Response Time", "Error 1025: Global Server Listing missing...",
                             "Dravilon.Prf is saved as UTF-16; save it as ANSI"},
        ItemProfileErrorCase{"SavedAsUtf16BigEndian",
                             kvtest::in_utf16("# Gsng: ------------A.P00#\r\n",
                                              kvtest::Utf16::BigEndian),
                             "Response Time", "Error 1025: Global Server Listing missing...",
                             "Dravilon.Prf is saved as UTF-16; save it as ANSI"}),
    CaseName{});

TEST_F(SensorListingTest, MissingItemProfileIsNamedByItsBareName) {
  item_profile("", "Response Time");
  // As with the global listing, the message keeps the usual name of the file, whatever the path
  // says.
  request_.path = directory() + "Elsewhere.Prf";
  EXPECT_EQ(read(), "Error 1024: ProFile Dravilon.Prf is missing...");
}

// The file the profile location left open is read from its first line, and not opened again:
// both listings read it although nothing lies at the request's path.
TEST_F(SensorListingTest, FileLeftOpenIsReadInsteadOfOpenedAgain) {
  item_profile("# Gsng: ------------A.P00#B.P00#\n", "Response Time");
  // The test owns the file and the request holds only a plain pointer to it, so `open` has to stay
  // alive until read() has returned.
  std::unique_ptr<platform::TextFile> open = platform::open_text(request_.path);
  ASSERT_NE(open, nullptr);
  // Opening this path would fail with Error 1024, so a read without a failure proves that the open
  // file was used.
  request_.path = directory() + "Elsewhere.Prf";
  request_.open_file = open.get();
  EXPECT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, "A.P00#B.P00#");

  global(std::string("# GSNG: KEY       : C.P00#\n# GSNX: KEY       : Item=Response:Time") +
             kMark + "\n",
         "KEY");
  // Assigning closes the item profile's file. The request no longer points to it, because global()
  // has just reset the request; open_file must therefore be set again afterwards.
  open = platform::open_text(request_.path);
  ASSERT_NE(open, nullptr);
  request_.path = directory() + "Elsewhere.Gbl";
  request_.open_file = open.get();
  EXPECT_EQ(read(), "");
  EXPECT_EQ(listing_.systems, "C.P00#");
  EXPECT_EQ(listing_.item_name, "Response Time");
}

}  // namespace
}  // namespace kolvameno
