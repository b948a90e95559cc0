// Item runs as a monitoring host sees them: the sensor over the systems of the item profile
// or the global listing, against several simulated systems, standard output byte for byte
// (measured values and times of day matched by pattern) and the exit code.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/sapsim_process.h"
#include "support/expected_output.h"
#include "support/text_patterns.h"

namespace kolvameno::e2e {
namespace {

constexpr const char* kSensorDirectory =
    "C:\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\";

// PRD, QAS and FLR accept the monitor's logon; DEV's profile carries another password, so
// its logon fails; FLR's transactions end in an exception; SLW takes 300 ms to log on.
constexpr const char* kSystems = R"(
[system PRD]
logon = 100 MONITOR secret
[system QAS]
logon = 100 MONITOR secret
[system DEV]
logon = 100 MONITOR secret
[system FLR]
logon = 100 MONITOR secret
[transaction FLR *]
outcome = exception TRANSACTION_FAILED
[system SLW]
logon = 100 MONITOR secret
logon-delay-ms = 300
)";

struct ListedProfile {
  const char* entry;
  const char* system;
  const char* hostname;
  const char* password;
};

constexpr ListedProfile kProfiles[] = {
    {"PRD.P00", "PRD", "prd-host", "secret"}, {"QAS.P00", "QAS", "qas-host", "secret"},
    {"DEV.P00", "DEV", "dev-host", "not-secret"}, {"FLR.P00", "FLR", "flr-host", "secret"},
    {"SLW.P00", "SLW", "slw-host", "secret"},
};

using kvtest::item_summary;
using kvtest::kItemRunHead;
using kvtest::masked;
using kvtest::xml_channel;
using kvtest::xml_warned_channel;

constexpr const char* kStartupLine = "* hh:mm:ss SAP Kolvameno Vers 4.3 / 29.08.22\n";
constexpr const char* kCheckLine = "* Kolvam   Checking TranId: >SU01<\n";
constexpr const char* kClosingLine = "\n* hh:mm:ss SAP Kolvameno now processed...\n";

class ItemRun : public ::testing::Test {
 protected:
  // One simulator for the whole suite, and each profile written once by the profile tool;
  // every test lays the bytes out in an installation of its own.
  static void SetUpTestSuite() {
    sim_ = std::make_unique<SapsimProcess>(kSystems);
    Installation tool_installation;
    for (const ListedProfile& p : kProfiles) {
      RunOptions options;
      options.input = std::string(p.password) + "\n";
      const RunResult written = tool_installation.run(
          "kolvameno-profile",
          {"new", p.entry, "--extcompany", "ACME", "--destination", p.system, "--client", "100",
           "--user", "monitor", "--language", "E", "--mode", "R/3", "--hostname", p.hostname,
           "--sysnr", "00", "--gwhost", "127.0.0.1", "--gwservice",
           std::to_string(sim_->port(p.system))},
          options);
      ASSERT_EQ(written.exit_code, 0) << written.out << written.err;
      const std::optional<std::string> bytes = tool_installation.read_file(p.entry);
      ASSERT_TRUE(bytes);
      profiles_[p.entry] = *bytes;
    }
  }
  static void TearDownTestSuite() {
    sim_.reset();
    profiles_.clear();
  }

  // Every profile in `directory`, with `listing_name` holding `listing`.
  void lay_out(const std::string& listing_name, const std::string& listing,
               const std::string& directory = kSensorDirectory) {
    for (const auto& [entry, bytes] : profiles_) install_.write_file(directory + entry, bytes);
    install_.write_file(directory + listing_name, listing);
  }

  // Runs the sensor; an item run ends with 0 unless an error document ends it, and writes
  // nothing to standard error.
  std::string run(const std::vector<std::string>& arguments, int exit_code = 0) {
    const RunResult result = install_.sensor(arguments);
    EXPECT_EQ(result.exit_code, exit_code) << result.out;
    EXPECT_EQ(result.err, "");
    return masked(result.out);
  }

  std::string console(const std::string& text) const { return install_.console(text); }

  static std::unique_ptr<SapsimProcess> sim_;
  static std::map<std::string, std::string> profiles_;
  Installation install_;
};

std::unique_ptr<SapsimProcess> ItemRun::sim_;
std::map<std::string, std::string> ItemRun::profiles_;

constexpr const char* kWorkedExample =
    "# GSNG: WAREHOUSE : PRD.P00#QAS.P00#\r\n"
    "# GSNX: WAREHOUSE : Item=Response:Time TRANID=ZCHECK,Sensor=\"SAP Kolvameno\",Host\r\n"
    "# GSNG: Warehouse : DEV.P00#\r\n"
    "# GSNG: STORES    : TST.P00#\r\n"
    "# GSNX: WAREHOUSE : Item=RFC-Close:Time,Sensor=\"SAP Kolvameno\"\r\n";

// Three systems, named by their hosts; DEV's logon fails, yet its response time is written.
TEST_F(ItemRun, WorkedExampleOfTheGlobalListing) {
  lay_out("SAP Dravilon.Gbl", kWorkedExample);
  EXPECT_EQ(run({"GLOBAL", "WAREHOUSE"}),
            console(std::string(kItemRunHead) + xml_channel("prd-host") + xml_channel("qas-host") +
                    xml_channel("dev-host") + item_summary("Response Time", 3, 2, 1)));
}

// The listing's parameter text is the run's: with the echo of the command line on, the
// Executing line shows it and the check calls its transaction.
TEST_F(ItemRun, GlobalListingGivesTheRunItsParameters) {
  lay_out("SAP Dravilon.Gbl", kWorkedExample);
  EXPECT_EQ(run({"global", "warehouse #"}),
            console(std::string(kStartupLine) +
                    "* hh:mm:ss  Item=Response Time TRANID=ZCHECK State=Executing\n" + kItemRunHead +
                    "* Kolvam   Checking TranId: >ZCHECK<\n" + xml_channel("prd-host") +
                    "\n* hh:mm:ss PRD.P00, prd-host, PRD, 00, 100 State=Processed\n" +
                    "* Kolvam   Checking TranId: >ZCHECK<\n" + xml_channel("qas-host") +
                    "\n* hh:mm:ss QAS.P00, qas-host, QAS, 00, 100 State=Processed\n" +
                    xml_channel("dev-host") +
                    "\n* hh:mm:ss DEV.P00, dev-host, DEV, 00, 100 State=Rfc Failure\n" +
                    item_summary("Response Time", 3, 2, 1) + kClosingLine));
}

struct ModeCase {
  const char* name;
  const char* keywords;
  const char* prd;
  const char* qas;
};

class DisplayNameMode : public ItemRun, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayNameMode, NamesEachChannel) {
  const ModeCase& c = GetParam();
  lay_out("SAP Dravilon.Gbl", std::string("# GSNG: NAMES     : PRD.P00#QAS.P00#\n"
                                          "# GSNX: NAMES     : Item=RFC-Open:Time "
                                          "TRANID=SU01,Sensor=\"SAP Kolvameno\"") +
                                  c.keywords + "\n");
  EXPECT_EQ(run({"GLOBAL", "NAMES"}), console(std::string(kItemRunHead) + xml_channel(c.prd) +
                                              xml_channel(c.qas) +
                                              item_summary("RFC-Open Time", 2, 2, 0)));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayNameMode,
    ::testing::Values(ModeCase{"None", "", "PRD.P00", "QAS.P00"},
                      ModeCase{"Profile", ",Profile", "PRD.P00", "QAS.P00"},
                      ModeCase{"Alias", ",Alias", "PRD", "QAS"},
                      ModeCase{"Host", ",Host", "prd-host", "qas-host"},
                      ModeCase{"Sid", ",Sid", "PRD", "QAS"},
                      ModeCase{"SidOverHost", ",Sid,Host", "PRD", "QAS"}),
    [](const ::testing::TestParamInfo<ModeCase>& param_info) {
      return std::string(param_info.param.name);
    });

struct ItemCase {
  const char* name;
  const char* item;       // as typed after ITEM=
  const char* item_name;  // as the summary shows it
  bool open_channel;      // PRD writes the item's channel
  bool failed_channels;   // DEV and FLR write it too
  const char* prd_state;
  int processed;
};

class ItemName : public ItemRun, public ::testing::WithParamInterface<ItemCase> {};

// PRD succeeds, DEV's logon fails, FLR's transaction fails; the echo shows each state.
TEST_P(ItemName, ReportsEachSystemAndItsState) {
  const ItemCase& c = GetParam();
  lay_out("Dravilon.Prf", "some comment\n# Gsng: ------------PRD.P00#DEV.P00#FLR.P00#\n");
  const std::string typed = std::string("ITEM=") + c.item + ",TRANID=SU01 #";
  std::string shown = typed;
  for (char& ch : shown) {
    if (ch == ':') ch = ' ';
  }
  std::string expected = std::string(kStartupLine) + "* hh:mm:ss " + shown +
                         " State=Executing\n" + kItemRunHead + kCheckLine;
  if (c.open_channel) expected += xml_channel("PRD.P00");
  expected += std::string("\n* hh:mm:ss PRD.P00, prd-host, PRD, 00, 100 State=") +
              c.prd_state + "\n";
  if (c.failed_channels) expected += xml_channel("DEV.P00");
  expected += "\n* hh:mm:ss DEV.P00, dev-host, DEV, 00, 100 State=Rfc Failure\n";
  expected += kCheckLine;
  if (c.failed_channels) expected += xml_channel("FLR.P00");
  expected += "\n* hh:mm:ss FLR.P00, flr-host, FLR, 00, 100 State=Rfc Failure\n";
  expected += item_summary(c.item_name, 3, c.processed, 3 - c.processed) + kClosingLine;

  EXPECT_EQ(run({"SAP1", typed}), console(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Items, ItemName,
    ::testing::Values(
        ItemCase{"RfcOpenTime", "RFC-Open:Time", "RFC-Open Time", true, false, "Processed", 1},
        ItemCase{"ProcessingTime", "Processing:Time", "Processing Time", true, false,
                 "Processed", 1},
        ItemCase{"RfcCloseTime", "RFC-Close:Time", "RFC-Close Time", true, true, "Processed",
                 1},
        ItemCase{"ResponseTime", "Response:Time", "Response Time", true, true, "Processed", 1},
        ItemCase{"NotFound", "response:time", "response time", false, false, "Not Found", 0}),
    [](const ::testing::TestParamInfo<ItemCase>& param_info) {
      return std::string(param_info.param.name);
    });

// An empty entry and a missing profile are taken and counted nowhere else; the same entry
// twice is run twice; the last entry needs no '#'.
TEST_F(ItemRun, CountsDuplicatesEmptyEntriesAndMissingProfiles) {
  lay_out("Dravilon.Prf", "# Gsng: ------------PRD.P00##NONE.P00#\n"
                          "# Gsng: ------------PRD.P00#QAS.P00\n");
  EXPECT_EQ(run({"SAP1", "ITEM=Processing:Time,TRANID=SU01"}),
            console(std::string(kItemRunHead) + xml_channel("PRD.P00") + xml_channel("PRD.P00") +
                    xml_channel("QAS.P00") + item_summary("Processing Time", 5, 3, 0)));
}

TEST_F(ItemRun, OnlyEntriesWithoutProfilesGiveAnEmptyRun) {
  lay_out("Dravilon.Prf", "# Gsng: ------------NONE.P00##OTHER.P00#\n");
  EXPECT_EQ(run({"SAP1", "ITEM=Response:Time,TRANID=SU01"}),
            console(std::string(kItemRunHead) + item_summary("Response Time", 3, 0, 0)));
}

// The strict PRTG mode: what PRTG shows must be true of every system.
class StrictItemRun : public ItemRun {
 protected:
  void SetUp() override { install_.write_settings("Strict=Yes\n"); }
};

// PRD answers, DEV refuses the logon, FLR's transaction fails: their channels are in
// PRTG's warning state, and the text says why the first of them failed.
TEST_F(StrictItemRun, WarnsOfEachFailedSystemAndSaysWhy) {
  lay_out("Dravilon.Prf", "# Gsng: ------------PRD.P00#DEV.P00#FLR.P00#\n");
  EXPECT_EQ(run({"SAP1", "ITEM=Response:Time,TRANID=SU01"}),
            console(std::string(kItemRunHead) + xml_channel("PRD.P00") +
                    xml_warned_channel("DEV.P00") + xml_warned_channel("FLR.P00") +
                    "\n<Text>(***) Response Time: NoSystems=3, Processed=1, Failed=2 - DEV.P00: "
                    "Error 1011: RFC-Open for DEV failed ! - Name or password is incorrect "
                    "(repeat logon)</Text>\n\n</Prtg>\n\n"));
}

// A wrong line in Rfc32.cfg fails every logon: no system is processed, and the document
// ends in an error that names the line, exit code 2.
TEST_F(StrictItemRun, ARunWithoutAProcessedSystemEndsInAnError) {
  lay_out("Dravilon.Prf", "# Gsng: ------------PRD.P00#QAS.P00#\n");
  install_.write_library_settings("CallTimeout=500\n");
  const std::string out = run({"SAP1", "ITEM=RFC-Open:Time,TRANID=SU01"}, 2);
  const std::string begin = console(std::string(kItemRunHead) + xml_warned_channel("PRD.P00") +
                                    xml_warned_channel("QAS.P00") +
                                    "\n<Error>1</Error>\n<Text>(***) RFC-Open Time: "
                                    "NoSystems=2, Processed=0, Failed=2 - PRD.P00: Error 1011: "
                                    "RFC-Open for PRD failed ! - ");
  EXPECT_EQ(out.substr(0, begin.size()), begin);
  EXPECT_NE(out.find("CallTimeout"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with(console("</Text>\n</Prtg>\n"))) << out;
}

TEST_F(StrictItemRun, AnItemNoSystemCanReportIsAnErrorThatNamesTheItems) {
  lay_out("Dravilon.Prf", "# Gsng: ------------PRD.P00#\n");
  EXPECT_EQ(run({"SAP1", "ITEM=Response-Time,TRANID=SU01 #"}, 2),
            console(error_document(
                "Error 1027: Unknown Item Response-Time - the item is RFC-Open Time, Processing "
                "Time, RFC-Close Time or Response Time, in ITEM= with a ':' for each blank "
                "(ITEM=Response:Time)")));
}

// PRTG keeps one channel per name and shows 50: the same profile listed 52 times gives 52
// names, and the text says that PRTG shows at most 50 of them.
TEST_F(StrictItemRun, NamesEveryChannelOnceAndTellsOfPrtgsLimit) {
  std::string listing;
  std::string channels = xml_channel("PRD.P00");
  for (int i = 0; i < 52; ++i) {
    // Four entries a line: a listing's line is read in pieces of 99 characters.
    if (i % 4 == 0) listing += "\n# Gsng: ------------";
    listing += "PRD.P00#";
  }
  for (int i = 2; i <= 52; ++i) channels += xml_channel("PRD.P00 (" + std::to_string(i) + ")");
  lay_out("Dravilon.Prf", listing + "\n");
  EXPECT_EQ(run({"SAP1", "ITEM=Processing:Time,TRANID=SU01"}),
            console(std::string(kItemRunHead) + channels +
                    "\n<Text>(***) Processing Time: NoSystems=52, Processed=52, Failed=0 (PRTG "
                    "shows at most 50 of these 52 channels)</Text>\n\n</Prtg>\n\n"));
}

// "Ferrask" names the item profile where the command line does: the working directory.
class FerraskItemRun : public ItemRun {
 protected:
  void SetUp() override {
    install_.write_settings("OutputMode=Ferrask\n");
    lay_out("Dravilon.Prf", "# Gsng: ------------PRD.P00#SLW.P00#QAS.P00#\n", "");
  }
};

TEST_F(FerraskItemRun, MarkedLinesWithoutChannelSelection) {
  EXPECT_EQ(run({"SAP1", "ITEM=Response:Time,TRANID=SU01"}),
            console("\n\n> PRD.P00: # mSec\n> SLW.P00: # mSec\n> QAS.P00: # mSec"
                    "\n# (***) Response Time: NoSystems=3, Processed=3, Failed=0\n\n"));
}

// The channels are numbered in the order of the systems: CH=2 picks SLW's value, the one
// that includes its 300 ms logon.
TEST_F(FerraskItemRun, ChannelSelectionPicksOneSystemsValue) {
  const RunResult result = install_.sensor({"SAP1", "ITEM=Response:Time,TRANID=SU01,ch=2"});
  EXPECT_EQ(result.exit_code, 0);
  const std::string out = result.out;
  const std::vector<std::string> value = kvtest::whole_match(out, console("\n([0-9]{4,})\n\n"));
  ASSERT_EQ(value.size(), 2u) << out;
  EXPECT_GE(std::stoi(value[1]), 300);

  // No fourth channel: only the line ends of the head and of the end.
  EXPECT_EQ(install_.sensor({"SAP1", "ITEM=Response:Time,TRANID=SU01,CH=4"}).out,
            console("\n\n\n"));
}

struct ListingErrorCase {
  const char* name;
  const char* listing_name;
  std::string listing;
  std::vector<std::string> arguments;
  std::string message;
};

class ListingError : public ItemRun, public ::testing::WithParamInterface<ListingErrorCase> {};

// The error document alone, also with the echo on: nothing of the run is printed before it.
TEST_P(ListingError, EndsTheRunBeforeTheFirstSystem) {
  const ListingErrorCase& c = GetParam();
  lay_out(c.listing_name, c.listing);
  EXPECT_EQ(run(c.arguments, 2), console(error_document(c.message)));
}

const std::string kGoodSystems = "# GSNG: STORE     : PRD.P00#\n";

INSTANTIATE_TEST_SUITE_P(
    Errors, ListingError,
    ::testing::Values(
        ListingErrorCase{"OtherSensorProgram", "SAP Dravilon.Gbl",
                         kGoodSystems +
                             "# GSNX: STORE     : Item=Response:Time,Sensor=\"SAP Other\"\n"
                             "# GSNX: STORE     : Item=Response:Time,Sensor=\"SAP Kolvameno\"\n",
                         {"GLOBAL", "store #"},
                         "Error 1029: Invalid Sensor-Allocation..."},
        ListingErrorCase{"UnknownSensor", "SAP Dravilon.Gbl", kGoodSystems,
                         {"GLOBAL", "Store2 TRANID=x", "#"},
                         "Error 1030: Global Sensor Store2 TRANID=x not found..."},
        ListingErrorCase{"NoSystems", "SAP Dravilon.Gbl",
                         "# GSNX: STORE     : Item=Response:Time,Sensor=\"SAP Kolvameno\"\n",
                         {"GLOBAL", "STORE"},
                         "Error 1025: Global Server Listing missing..."},
        ListingErrorCase{"NoItem", "SAP Dravilon.Gbl",
                         kGoodSystems + "# GSNX: STORE     : TRANID=SU01,Sensor=\"SAP Kolvameno\"\n",
                         {"GLOBAL", "STORE"},
                         "Error 1026: Global Item Idenification missing..."},
        ListingErrorCase{"ItemProfileWithoutSystems", "Dravilon.Prf", kGoodSystems,
                         {"SAP1", "ITEM=Response:Time #"},
                         "Error 1025: Global Server Listing missing..."},
        ListingErrorCase{"ItemProfileWithEmptyItem", "Dravilon.Prf",
                         "# Gsng: ------------PRD.P00#\n", {"SAP1", "ITEM=,TRANID=SU01"},
                         "Error 1026: Global Item Idenification missing..."}),
    [](const ::testing::TestParamInfo<ListingErrorCase>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace kolvameno::e2e
