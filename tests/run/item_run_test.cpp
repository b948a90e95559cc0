// The item run against the scripted library: which steps each system takes, how it is
// counted and named, and what the preamble makes of the listing's parameter text.
#include "run/item_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/profile_writer.h"
#include "config/settings.h"
#include "run/run_state.h"
#include "support/captured_report.h"
#include "support/expected_output.h"
#include "support/fake_rfc32.h"
#include "support/fresh_check.h"
#include "support/windows_saved.h"
#include "support/work_directory.h"

namespace kolvameno {
namespace {

using fake_rfc::record;
using fake_rfc::script;

// Per system (counted by RfcEnvironment, which the run calls once for each system it
// opens), what the scripted library answers.
struct SystemScript {
  RfcHandle open = 7;
  int call = 0;
  bool breaks = false;  // the connection breaks during the call
};
std::vector<SystemScript> system_scripts;
std::size_t current_system = 0;

void follow_system_scripts(const std::string& event) {
  if (event == "RfcEnvironment") ++current_system;
  if (current_system == 0 || current_system > system_scripts.size()) return;
  const SystemScript& s = system_scripts[current_system - 1];
  script().open_result = s.open;
  script().call_result = s.call;
  script().call_breaks_with =
      s.breaks ? fake_rfc::Text("RfcCall") : fake_rfc::Text(std::nullopt);
}

std::string text_of(const fake_rfc::Text& text) { return text ? *text : "(null)"; }

// The run's calls into the library (without the transaction check's table handling) and
// what the opens and calls carried.
std::string record_dump() {
  std::string dump = "\n--\n";
  for (const std::string& event : record().events) {
    if (event == "RfcEnvironment" || event == "RfcOpen" || event == "RfcCall" ||
        event.rfind("RfcClose", 0) == 0) {
      dump += event + "\n";
    }
  }
  for (const fake_rfc::OpenRecord& open : record().opens) {
    dump += "open " + text_of(open.destination) + " gwhost=" + text_of(open.gwhost) + "\n";
  }
  for (const fake_rfc::Call& call : record().calls) {
    dump += "call";
    for (const fake_rfc::Parameter& p : call.exporting) dump += " " + p.name + "=" + p.value;
    dump += "\n";
  }
  return dump;
}

// What a trial hears of the run: each system checked, in one line ("GOOD.P00 opened OK").
class HeardSystems final : public CheckObserver {
 public:
  void command_line_read(const AskedCheck&) override {}
  void settings_read(const Settings&, const MaybeFailure&) override {}
  void profile_located(const ProfileRequest&, const LocatedProfile&,
                       const MaybeFailure&) override {}
  void system_profile_read(const SystemProfile&, const MaybeFailure&) override {}
  void listing_read(const SystemListing&, const MaybeFailure&) override {}
  void system_checked(const std::string& name, const MaybeFailure& profile_failure,
                      const SystemResult& result) override {
    heard.push_back(name + (profile_failure ? " (" + profile_failure->message + ")" : "") +
                    (result.opened ? " opened" : " not opened") + (result.ok() ? " OK" : " ERR"));
  }

  std::vector<std::string> heard;
};

using kvtest::item_summary;
using kvtest::kItemRunHead;
using kvtest::xml_channel;
using kvtest::xml_warned_channel;

class ItemRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::fresh_check();
    reset_run_state();
    system_scripts.clear();
    current_system = 0;
    script().on_event = follow_system_scripts;

    RunState& state = run_state();
    state.item_mode = true;
    state.startup_line = "* 12:34:56 SAP Kolvameno Vers 4.3 / 29.08.22";
    state.profile_directory = "Sensors\\";
    parameters("TRANID=SU01");
  }
  void TearDown() override { reset_rfc_error_report(); }

  static void parameters(const std::string& raw) {
    run_state().raw_parameters = ParameterText(raw);
    run_state().run_parameters = "(not yet derived)";
  }

  // Writes a complete profile for `destination` (user DEMO, password secret) under
  // Sensors/, leaving out the lines named in `omit`.
  static void write_profile(const std::string& entry, const std::string& destination,
                            const std::string& hostname, const std::string& omit = "") {
    SystemProfile p;
    p.extcompany = "Kolvameno Test";
    p.destination = destination;
    p.client = "100";
    p.user = "DEMO";
    p.password = "secret";
    p.language = "E";
    p.mode = "R/3";
    p.hostname = hostname;
    p.sysnr = "00";
    p.gwhost = "gw-" + hostname;
    p.gwservice = "sapgw00";
    std::string text;
    ASSERT_FALSE(compose_profile(p, built_in_password_key(), text).has_value());
    if (!omit.empty()) {
      std::string kept;
      std::size_t start = 0;
      while (start < text.size()) {
        std::size_t end = text.find('\n', start) + 1;
        std::string line = text.substr(start, end - start);
        if (line.rfind(omit, 0) != 0) kept += line;
        start = end;
      }
      text = kept;
    }
    std::filesystem::create_directories("Sensors");
    kvtest::write_file("Sensors/" + entry, text);
  }

  std::string run(const std::string& systems, const std::string& item,
                  DisplayNameMode mode = DisplayNameMode::Profile, int exit_code = 0) {
    run_state().item_name = item;
    SystemListing listing;
    listing.systems = systems;
    listing.display_name_mode = mode;
    EXPECT_EQ(run_items(listing, settings_, output_, observer_), exit_code);
    return kvtest::masked(output_.out + record_dump());
  }

  // What the run printed on standard output, in the strict PRTG mode.
  std::string run_strict(const std::string& systems, const std::string& item,
                         int exit_code = 0) {
    settings_.strict = true;
    const std::string output = run(systems, item, DisplayNameMode::Profile, exit_code);
    return output.substr(0, output.find("\n--\n"));
  }

  kvtest::WorkDirectory work_;
  Settings settings_;
  kvtest::CapturedOutput output_;
  HeardSystems observer_;
};

TEST_F(ItemRunTest, EachSystemTakesTheStepsItsOutcomeAllows) {
  write_profile("GOOD.P00", "GOD", "good");
  write_profile("NOGW.P00", "NGW", "nogw", "Gwhost");  // fails the completeness test
  write_profile("DOWN.P00", "DWN", "down");
  write_profile("FAIL.P00", "FAL", "fail");
  system_scripts = {{7, 0}, {7, 0}, {0, 0}, {9, RFC_FAILURE}};

  EXPECT_EQ(run("GOOD.P00#NOGW.P00#DOWN.P00#FAIL.P00#", "Response Time"),
            std::string(kItemRunHead) + xml_channel("GOOD.P00") + xml_channel("NOGW.P00") +
                xml_channel("DOWN.P00") + xml_channel("FAIL.P00") +
                item_summary("Response Time", 4, 1, 3) +
                "\n--\n"
                // GOOD: checked and closed.
                "RfcEnvironment\nRfcOpen\nRfcCall\nRfcClose 7\n"
                // NOGW: opened although its profile failed, not checked, closed.
                "RfcEnvironment\nRfcOpen\nRfcClose 7\n"
                // DOWN: no connection, so nothing to check or close.
                "RfcEnvironment\nRfcOpen\n"
                // FAIL: the check fails, the connection is closed all the same.
                "RfcEnvironment\nRfcOpen\nRfcCall\nRfcClose 9\n"
                // A fresh profile per system: NOGW does not inherit GOOD's gateway.
                "open GOD gwhost=gw-good\nopen NGW gwhost=(null)\n"
                "open DWN gwhost=gw-down\nopen FAL gwhost=gw-fail\n"
                "call MODE=N TCODE=SU01                \n"
                "call MODE=N TCODE=SU01                \n");
  // A trial hears of every system the run opened, each by its entry.
  EXPECT_EQ(observer_.heard,
            (std::vector<std::string>{
                "GOOD.P00 opened OK",
                "NOGW.P00 (Error 1003: Invalid Parameter(s) at NOGW.P00 found...) opened ERR",
                "DOWN.P00 not opened ERR", "FAIL.P00 opened ERR"}));
}

struct ItemCase {
  const char* name;
  const char* item;
  std::vector<const char*> labels;  // channels, in order
  std::vector<const char*> states;  // of GOOD, GOOD (again), FAIL
  int processed;
  int failed;
};

class ItemNameTest : public ItemRunTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemNameTest, WritesTheItemsChannelAndCountsEachState) {
  const ItemCase& c = GetParam();
  write_profile("GOOD.P00", "GOD", "good");
  write_profile("FAIL.P00", "FAL", "fail");
  system_scripts = {{7, 0}, {7, 0}, {7, RFC_EXCEPTION}};
  // Echoing ('#'), so that every system shows its state line.
  parameters("TRANID=SU01 #");
  run_state().console_echo = true;

  // An empty entry and a missing profile are only taken; the last entry lacks its '#'; the
  // same entry twice is run twice.
  std::string expected = "* hh:mm:ss SAP Kolvameno Vers 4.3 / 29.08.22\n"
                         "* hh:mm:ss TRANID=SU01 # State=Executing\n" +
                         std::string(kItemRunHead);
  std::size_t label = 0;
  const char* entries[] = {"GOOD.P00", "GOOD.P00", "FAIL.P00"};
  const char* hosts[] = {"good, GOD", "good, GOD", "fail, FAL"};
  for (std::size_t system = 0; system < 3; ++system) {
    expected += "* Kolvam   Checking TranId: >SU01<\n";
    if (label < c.labels.size() && std::string(c.labels[label]) == entries[system]) {
      expected += xml_channel(c.labels[label++]);
    }
    expected += std::string("\n* hh:mm:ss ") + entries[system] + ", " + hosts[system] +
                ", 00, 100 State=" + c.states[system] + "\n";
  }
  expected += item_summary(c.item, 6, c.processed, c.failed) +
              "\n* hh:mm:ss SAP Kolvameno now processed...\n";

  const std::string output = run("GOOD.P00##MISSING.P00#GOOD.P00#FAIL.P00#NONE.P00", c.item);
  EXPECT_EQ(output.substr(0, output.find("\n--\n")), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Items, ItemNameTest,
    ::testing::Values(
        // Written by the check, so only for systems whose check succeeds.
        ItemCase{"RfcOpenTime", "RFC-Open Time", {"GOOD.P00", "GOOD.P00"},
                 {"Processed", "Processed", "Rfc Failure"}, 2, 1},
        ItemCase{"ProcessingTime", "Processing Time", {"GOOD.P00", "GOOD.P00"},
                 {"Processed", "Processed", "Rfc Failure"}, 2, 1},
        // Written by the run, for the failing system too, which still counts as failed.
        ItemCase{"RfcCloseTime", "RFC-Close Time", {"GOOD.P00", "GOOD.P00", "FAIL.P00"},
                 {"Processed", "Processed", "Rfc Failure"}, 2, 1},
        ItemCase{"ResponseTime", "Response Time", {"GOOD.P00", "GOOD.P00", "FAIL.P00"},
                 {"Processed", "Processed", "Rfc Failure"}, 2, 1},
        // Names are compared exactly: no channel, and a good system is "Not Found".
        ItemCase{"OtherCase", "response time", {}, {"Not Found", "Not Found", "Rfc Failure"},
                 0, 3}),
    [](const ::testing::TestParamInfo<ItemCase>& param_info) {
      return std::string(param_info.param.name);
    });

struct ModeCase {
  const char* name;
  DisplayNameMode mode;
  const char* first;   // display name of PRD.P00
  const char* second;  // display name of QAS1
};

class DisplayNameTest : public ItemRunTest, public ::testing::WithParamInterface<ModeCase> {};

// In "Dunmoric" the close-time channel shows its key too: the display name is both.
TEST_P(DisplayNameTest, NamesTheChannelByTheMode) {
  const ModeCase& c = GetParam();
  write_profile("PRD.P00", "PRD", "prd-host");
  write_profile("QAS1", "QAS", "qas.example");
  settings_.output_mode = OutputMode::Dunmoric;
  auto lines = [](std::string name) {
    std::string key = name;
    for (char& ch : key) {
      if (ch == ' ' || ch == '/' || ch == '\\') ch = '_';
    }
    if (std::size_t point = key.find('.'); point != std::string::npos) key[point] = '_';
    return "\n\nMessage." + key + ": " + name + " (mSec)\nStatistic." + key + ": #";
  };
  const std::string output = run("PRD.P00#QAS1#", "RFC-Close Time", c.mode);
  EXPECT_EQ(output.substr(0, output.find("\n--\n")),
            "\n" + lines(c.first) + lines(c.second) +
                "\n# (***) RFC-Close Time: NoSystems=2, Processed=2, Failed=0\n\n");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayNameTest,
    ::testing::Values(ModeCase{"Profile", DisplayNameMode::Profile, "PRD.P00", "QAS1"},
                      // Four characters or fewer leave nothing.
                      ModeCase{"Alias", DisplayNameMode::Alias, "PRD", ""},
                      ModeCase{"Host", DisplayNameMode::Host, "prd-host", "qas.example"},
                      ModeCase{"Sid", DisplayNameMode::Sid, "PRD", "QAS"}),
    [](const ::testing::TestParamInfo<ModeCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(ItemRunTest, PreambleMakesTheListingsParameterTextTheRuns) {
  write_profile("GOOD.P00", "GOD", "good");
  // As the global listing leaves it: colons of the typed text become blanks (the code ends
  // at "su01"), the text ends at " @", and ",START" reaches the keyword search.
  parameters(" Item=Response:Time TRANID=su01:x,START $ @ tail:1");
  run_state().console_echo = true;
  const std::string output = run("GOOD.P00#", "Response Time");
  EXPECT_EQ(output.substr(0, output.find("\n* hh:mm:ss GOOD.P00")),
            "* hh:mm:ss SAP Kolvameno Vers 4.3 / 29.08.22\n"
            "* hh:mm:ss  Item=Response Time TRANID=su01 x,START $ State=Executing\n" +
                std::string(kItemRunHead) + "* Kolvam   Checking TranId: >SU01<\n" +
                xml_channel("GOOD.P00"));
  EXPECT_NE(output.find("\ncall MODE=Y TCODE=SU01                \n"), std::string::npos);
}

TEST_F(ItemRunTest, WithoutEchoOnlyTheDocumentIsPrinted) {
  write_profile("GOOD.P00", "GOD", "good");
  const std::string output = run("GOOD.P00#", "RFC-Open Time");
  EXPECT_EQ(output.substr(0, output.find("\n--\n")),
            std::string(kItemRunHead) + xml_channel("GOOD.P00") + item_summary("RFC-Open Time", 1, 1, 0));
}

// A listed profile saved as UTF-16 fails its system, as any failing profile does, and is
// told of in the trace besides: the run shows no message for a system, and a console line
// would land inside its document.
TEST_F(ItemRunTest, AProfileSavedAsUtf16IsToldOfAndFailsItsSystem) {
  write_profile("GOOD.P00", "GOD", "good");
  std::filesystem::create_directories("Sensors");
  kvtest::write_file("Sensors/WIDE.P00", kvtest::in_utf16("Extcompany.: ACME\r\n"));
  const std::string output = run("WIDE.P00#GOOD.P00#", "Response Time");
  EXPECT_EQ(output.substr(0, output.find("\n--\n")),
            std::string(kItemRunHead) + xml_channel("WIDE.P00") + xml_channel("GOOD.P00") +
                item_summary("Response Time", 2, 1, 1));
  EXPECT_EQ(output_.traced, std::vector<std::string>{
                                "Kolvameno | UNREADABLE_FILE | WIDE.P00 is saved as UTF-16; "
                                "save it as ANSI"});
}

class StrictItemTest : public ItemRunTest, public ::testing::WithParamInterface<const char*> {};

// In the strict PRTG mode every failed system's channel is in PRTG's warning state: for
// the items the check measures too, whose channel a failed system has only there. The
// summary tells the first failure; the same profile twice gets a channel name of its own.
TEST_P(StrictItemTest, EveryFailedSystemWarnsAndTheFirstFailureIsTold) {
  write_profile("GOOD.P00", "GOD", "good");
  write_profile("NOGW.P00", "NGW", "nogw", "Gwhost");  // fails the completeness test
  write_profile("DOWN.P00", "DWN", "down");
  write_profile("FAIL.P00", "FAL", "fail");
  write_profile("DROP.P00", "DRP", "drop");
  system_scripts = {{7, 0}, {7, 0}, {0, 0}, {9, RFC_FAILURE}, {7, RFC_FAILURE, true}, {7, 0}};
  const std::string item = GetParam();
  EXPECT_EQ(run_strict("GOOD.P00#NOGW.P00#DOWN.P00#FAIL.P00#DROP.P00#GOOD.P00", item),
            std::string(kItemRunHead) + xml_channel("GOOD.P00") + xml_warned_channel("NOGW.P00") +
                xml_warned_channel("DOWN.P00") + xml_warned_channel("FAIL.P00") +
                xml_warned_channel("DROP.P00") + xml_channel("GOOD.P00 (2)") + "\n<Text>(***) " +
                item +
                ": NoSystems=6, Processed=2, Failed=4 - NOGW.P00: Error 1003: Invalid "
                "Parameter(s) at NOGW.P00 found... - Gwhost.....: missing</Text>\n\n</Prtg>\n\n");
  // The broken connection's report went to standard error; the run went on.
  EXPECT_EQ(output_.err.rfind("RFC error\noperation/code  : RfcCall\n", 0), 0u) << output_.err;
}

INSTANTIATE_TEST_SUITE_P(Items, StrictItemTest,
                         ::testing::Values("RFC-Open Time", "Processing Time", "RFC-Close Time",
                                           "Response Time"),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                           std::string name = param_info.param;
                           std::erase(name, ' ');
                           std::erase(name, '-');
                           return name;
                         });

// No system processed and some failed: the document ends in an error, exit code 2, with the
// first failure's reason (the open's, from the trace, as the single run gives it).
TEST_F(ItemRunTest, StrictModeEndsARunWithoutAProcessedSystemInAnError) {
  write_profile("DOWN.P00", "DWN", "down");
  write_profile("FAIL.P00", "FAL", "fail");
  kvtest::write_file("Dev_Rfc.Trc", "**** ERROR file opened\nERROR 01234 partner down refused\n");
  system_scripts = {{0, 0}, {9, RFC_EXCEPTION}};
  EXPECT_EQ(run_strict("DOWN.P00#NONE.P00#FAIL.P00#", "Response Time", kFailureExitCode),
            std::string(kItemRunHead) + xml_warned_channel("DOWN.P00") +
                xml_warned_channel("FAIL.P00") +
                "\n<Error>1</Error>\n<Text>(***) Response Time: NoSystems=3, Processed=0, "
                "Failed=2 - DOWN.P00: Error 1011: RFC-Open for DWN failed ! - partner down "
                "refused</Text>\n</Prtg>\n");

  // Without a failed system it is a run like any other: entries without profiles are only
  // taken.
  output_ = {};
  EXPECT_EQ(run_strict("NONE.P00#", "Response Time"),
            std::string(kItemRunHead) + item_summary("Response Time", 1, 0, 0));
}

// An item no system can report is refused before any system is taken, the four items named;
// the default mode counts every system as not found.
TEST_F(ItemRunTest, StrictModeRefusesAnUnknownItem) {
  write_profile("GOOD.P00", "GOD", "good");
  run_state().console_echo = true;
  EXPECT_EQ(run_strict("GOOD.P00#", "Response-Time", kFailureExitCode),
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1027: Unknown Item Response-Time - the item "
            "is RFC-Open Time, Processing Time, RFC-Close Time or Response Time, in ITEM= with "
            "a ':' for each blank (ITEM=Response:Time)</Text>\n</Prtg>\n");
  EXPECT_EQ(output_.err, "");
  EXPECT_TRUE(fake_rfc::record().events.empty());
}

TEST_F(ItemRunTest, OnlyMissingOrEmptyEntriesAreTakenAndNothingElse) {
  const std::string output = run("#NONE.P00##", "Response Time");
  EXPECT_EQ(output, std::string(kItemRunHead) + item_summary("Response Time", 3, 0, 0) + "\n--\n");
}

}  // namespace
}  // namespace kolvameno
