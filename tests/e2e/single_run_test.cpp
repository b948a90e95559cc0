// The single-system run as a monitoring host sees it, against sapsim: standard output byte
// for byte (measured values matched by their form), the exit code and the files the run
// leaves in its working directory.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/sapsim_process.h"
#include "support/expected_output.h"
#include "support/text_patterns.h"

namespace kolvameno::e2e {
namespace {

// ABCDEFGHIJKLMNOPQRST stands for the first 20 characters of a longer code: only when the
// field carries exactly those does the call succeed, since every other code fails.
constexpr const char* kSystems = R"(
[system PRD]
port = 0
logon = 100 MONITOR secret
logon = 100 MONITOR p USER=ROOT
logon = 100 MONITOR ab LANG=Xy
logon = 100 MONITOR a DEST=QQQ
[transaction PRD SU01]
outcome = success
subrc = 1001
message = S 00 344 SAPMSYST | 0020
[transaction PRD ABCDEFGHIJKLMNOPQRST]
outcome = success
[transaction PRD FAIL]
outcome = failure Transaction FAIL is locked
[transaction PRD EXC]
outcome = exception TCODE_NOT_FOUND
[transaction PRD EXC0]
outcome = exception
[transaction PRD SYS]
outcome = system-exception SYSTEM_FAILURE dump
[transaction PRD RC7]
outcome = return-code 7
[transaction PRD MSG]
outcome = abap-message E S# 077 You are not authorized to use transaction MSG
[transaction PRD DROP]
outcome = drop
[transaction PRD HANG]
outcome = silent
[transaction PRD *]
outcome = failure No such transaction
[message-server PRD]
group = SPACE PRD
)";

// A Windows path on either platform: write_profile turns it into a place on the host through
// host_path before it touches the file system.
constexpr const char* kPrtgProfile =
    "C:\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\SAP1.P00";

using kvtest::library_texts_masked;
using kvtest::masked;
using kvtest::rfc_error_report;
using kvtest::xml_channel;
using kvtest::xml_document;

// The cases compare this text letter for letter, so it must stay spelled exactly as the sensor
// prints it.
const std::string kSu01Text = "(PRD) SAP Kolvameno: TranId = SU01 (Respones-Times)";

// A profile written by kolvameno-profile with the installation's own key, then put where the
// sensor is to find it.
void write_profile(const Installation& install, std::uint16_t port, const std::string& windows_path,
                   const std::string& password = "secret",
                   const std::string& gateway_host = "127.0.0.1") {
  // The password goes to the program on its standard input, ended by a newline, and not among the
  // arguments.
  RunOptions input;
  input.input = password + "\n";
  const RunResult made = install.run(
      "kolvameno-profile",
      {"new", "written.P00", "--extcompany", "Test", "--destination", "PRD", "--client", "100",
       "--user", "monitor", "--language", "E", "--mode", "R/3", "--hostname", "127.0.0.1",
       "--sysnr", "00", "--gwhost", gateway_host, "--gwservice", std::to_string(port)},
      input);
  // A failed assertion returns from this helper only: the calling test is marked as failed but
  // runs on, without the profile it asked for.
  ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
  const fs::path target = install.host_path(windows_path);
  // The directories come first, since rename does not create them. The rename moves the file, so
  // no written.P00 stays behind in the working directory the sensor runs in.
  fs::create_directories(target.parent_path());
  fs::rename(install.work() / "written.P00", target);
}

// One sapsim serves all tests of a suite, while each test has an Installation of its own, so
// settings, profiles and traces do not pass from one test to the next. The fixtures derived from
// this one form suites of their own: each starts sapsim anew and stops it at its end, using the
// same static pointer in turn.
class SingleRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim = std::make_unique<SapsimProcess>(kSystems); }
  static void TearDownTestSuite() { sim.reset(); }

  // The configuration says port = 0, so the real number is known only from the running sapsim.
  // Profiles and destination files must therefore be written at run time, with this value.
  static std::uint16_t port() { return sim->port("PRD"); }

  // The output mode, and a profile where that mode finds it for the argument SAP1: the
  // custom-sensor directory in PRTG mode, the working directory otherwise.
  static void set_up(Installation& install, const std::string& mode,
                     const std::string& password = "secret") {
    // EXEXML writes no OutputMode setting: the installation runs in the mode it has without one.
    // Any other mode is named in the settings, and its profile goes to the working directory.
    if (mode == "EXEXML") {
      write_profile(install, port(), kPrtgProfile, password);
    } else {
      install.write_settings("OutputMode=" + mode + "\n");
      write_profile(install, port(), "SAP1.P00", password);
    }
  }

  bool trace_exists() const { return fs::exists(install.work() / "Dev_Rfc.Trc"); }

  static inline std::unique_ptr<SapsimProcess> sim;
  Installation install;
};

TEST_F(SingleRun, PrtgModePrintsFourChannelsAndRemovesTheTrace) {
  set_up(install, "EXEXML");
  // A trace is planted beforehand, so that the last check proves its removal and not merely that
  // this run wrote none.
  install.write_file("Dev_Rfc.Trc", "**** ERROR of an earlier run\n");
  const RunResult r = install.sensor({"SAP1", "TRANID=SU01"});
  // masked() puts fixed marks in place of what differs from run to run, "#" for a measured time
  // and "hh:mm:ss" for a clock time, so that the rest can be compared whole.
  EXPECT_EQ(masked(r.out), install.console(xml_document(kSu01Text)));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(trace_exists());
}

// The gateway is found by its name, through the hosts file, however the sensor is linked.
TEST_F(SingleRun, GatewayHostIsLookedUpByName) {
  // Only the gateway host differs from the usual profile: "localhost" in place of 127.0.0.1. The
  // run can succeed only if that name is resolved.
  write_profile(install, port(), kPrtgProfile, "secret", "localhost");
  const RunResult r = install.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(masked(r.out), install.console(xml_document(kSu01Text)));
  EXPECT_EQ(r.exit_code, 0);
}

TEST_F(SingleRun, MirvaleAndLobrinePrintWhatPrtgModePrints) {
  for (const char* mode : {"Mirvale", "Lobrine"}) {
    SCOPED_TRACE(mode);
    // Each mode gets a fresh installation, so the OutputMode written for the first cannot reach
    // the second. The fixture's own installation stays unused here.
    Installation other;
    set_up(other, mode);
    const RunResult r = other.sensor({"SAP1", "TRANID=SU01"});
    EXPECT_EQ(masked(r.out), other.console(xml_document(kSu01Text)));
    EXPECT_EQ(r.exit_code, 0);
  }
}

TEST_F(SingleRun, DunmoricPrintsStatisticLines) {
  set_up(install, "Dunmoric");
  const RunResult r = install.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(masked(r.out), install.console("\n# " + kSu01Text +
                                           "\n\nMessage.RFC_Open: RFC-Open Time (mSec)"
                                           "\nStatistic.RFC_Open: #"
                                           "\n\nMessage.Processing: Processing Time (mSec)"
                                           "\nStatistic.Processing: #"
                                           "\n\nMessage.RFC_Close: RFC-Close Time (mSec)"
                                           "\nStatistic.RFC_Close: #"
                                           "\n\nMessage.Response_Time: Response Time (mSec)"
                                           "\nStatistic.Response_Time: #"
                                           "\n"));
  EXPECT_EQ(r.exit_code, 0);
}

TEST_F(SingleRun, FerraskPrintsMarkedLines) {
  set_up(install, "Ferrask");
  const RunResult r = install.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(masked(r.out), install.console("\n# " + kSu01Text +
                                           "\n> RFC-Open Time: # mSec"
                                           "\n> Processing Time: # mSec"
                                           "\n> RFC-Close Time: # mSec"
                                           "\n> Response Time: # mSec"
                                           "\n"));
  EXPECT_EQ(r.exit_code, 0);
}

TEST_F(SingleRun, FerraskWithChannelSelectionPrintsThatValueAlone) {
  set_up(install, "Ferrask");
  const RunResult second = install.sensor({"SAP1", "TRANID=SU01", "ch=2"});
  // The output is matched unmasked, as the digits themselves are the subject: the value must have
  // at least four, so 1234 passes and 999 does not. Nothing but the line end may follow it.
  EXPECT_TRUE(kvtest::matches_whole(second.out, "[0-9]{4,}" + install.console("\n")))
      << second.out;
  EXPECT_EQ(second.exit_code, 0);
  // There are four channels, so 9 selects none: a bare line end is printed and the run still
  // counts as a success. The key is in capitals here and in small letters above; both must be
  // understood.
  const RunResult none = install.sensor({"SAP1", "TRANID=SU01", "CH=9"});
  EXPECT_EQ(none.out, install.console("\n"));
  EXPECT_EQ(none.exit_code, 0);
}

struct FailureCase {
  // Names a [transaction PRD ...] section of kSystems, which decides the outcome. It also becomes
  // the test's name, so it may hold only letters, digits and underscores.
  const char* code;
  std::string message;  // with the trace diagnosis
  // Where the NwRfc backend's own texts differ (the table of docs/rfc32.md): its message.
  std::string nwrfc_message = "";
};

// SingleRun is already a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SingleRunFailure : public SingleRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SingleRunFailure, ErrorDocumentCarriesTheTracesLastError) {
  set_up(install, "EXEXML");
  const RunResult r = install.sensor({"SAP1", std::string("TRANID=") + GetParam().code});
  // An empty nwrfc_message means that both backends give the same text. Of the cases below only
  // RC7 sets one.
  const bool nwrfc = library_backend() == LibraryBackend::NwRfc && !GetParam().nwrfc_message.empty();
  EXPECT_EQ(r.out, install.console(error_document(nwrfc ? GetParam().nwrfc_message
                                                        : GetParam().message)));
  // 2 goes with an error document; a run that ends in the RFC error report exits with 1 instead,
  // as the cases for DROP and HANG show.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(trace_exists());  // left for whoever looks into the failure
}

// Each message is the error's own text, then the detail from the system, then the line taken from
// the trace, joined by " - ". EXC0 has no detail, which leaves two blanks between the dashes. For
// MSG the trace text would have 92 characters (17 for "system exception ", 45 for the message, 4
// for " in ", 26 for the function name); 80 are kept and "..." is added, so the name ends at
// RFC_CALL_TRANS. The other trace texts are shorter and stay whole.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SingleRunFailure,
    ::testing::Values(
        FailureCase{"FAIL", "Error 1014: RFC-Failure raised ! - Transaction FAIL is locked"},
        FailureCase{"EXC",
                    "Error 1012: RFC-Exception raised - TCODE_NOT_FOUND - "
                    "exception TCODE_NOT_FOUND raised by RFC_CALL_TRANSACTION_USING"},
        FailureCase{"EXC0",
                    "Error 1012: RFC-Exception raised -  - exception without text raised by "
                    "RFC_CALL_TRANSACTION_USING"},
        FailureCase{"SYS",
                    "Error 1013: Sys-Exception raised - SYSTEM_FAILURE dump - system exception "
                    "SYSTEM_FAILURE dump in RFC_CALL_TRANSACTION_USING"},
        FailureCase{"MSG",
                    "Error 1013: Sys-Exception raised - You are not authorized to use "
                    "transaction MSG - system exception You are not authorized to use "
                    "transaction MSG in RFC_CALL_TRANS..."},
        FailureCase{"RC7",
                    "Error 1015: Other Failure raised ! - return code 7 from "
                    "RFC_CALL_TRANSACTION_USING",
                    "Error 1015: Other Failure raised ! - RFC_UNKNOWN_ERROR (28) from "
                    "RFC_CALL_TRANSACTION_USING: return code 7"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.code; });

// "wrong" matches none of MONITOR's logon lines in kSystems. Without the strict setting the
// document names the destination but not the reason.
TEST_F(SingleRun, RefusedLogonIsError1011) {
  set_up(install, "EXEXML", "wrong");
  const RunResult r = install.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(r.out, install.console(error_document("Error 1011: RFC-Open for PRD failed !")));
  EXPECT_EQ(r.exit_code, 2);
}

// A trial from a console ('@' opens the profile where it is named) shows why the open
// failed, in the library's words, before the error document; in the strict PRTG mode on
// standard error, the reason in Error 1011 besides.
TEST_F(SingleRun, AConsoleTrialShowsWhyTheLogonFailed) {
  const std::string key = library_backend() == LibraryBackend::NwRfc ? "RFC_LOGON_FAILURE"
                                                                     : "RFC_ERROR_LOGON_FAILURE";
  const std::string lines =
      "* hh:mm:ss SAP Kolvameno Vers 4.3 / 29.08.22\n"
      "* hh:mm:ss SAP1.P00, 127.0.0.1, PRD, 00, 100 State=Processing\n"
      "* hh:mm:ss Kolvameno - TRANID=SU01  State=Executing\n"
      "* hh:mm:ss RFC-Open for PRD failed - key: " + key +
      ", message: Name or password is incorrect (repeat logon)\n";
  // The profile lies in the working directory although the mode is PRTG's, because the '@' in the
  // argument below makes the sensor open it there.
  write_profile(install, port(), "SAP1.P00", "wrong");
  const RunResult plain = install.sensor({"SAP1", "TRANID=SU01 @"});
  EXPECT_EQ(masked(plain.out),
            install.console(lines + error_document("Error 1011: RFC-Open for PRD failed !")));
  EXPECT_EQ(plain.exit_code, 2);

  // The second run uses the same installation and profile, so only this setting can account for
  // the difference: standard output then holds the document alone, and the lines move to standard
  // error.
  install.write_settings("Strict=Yes\n");
  const RunResult strict = install.sensor({"SAP1", "TRANID=SU01 @"});
  EXPECT_EQ(strict.out, install.console(error_document(
                            "Error 1011: RFC-Open for PRD failed ! - Name or password is "
                            "incorrect (repeat logon)")));
  EXPECT_EQ(masked(strict.err), install.console(lines));
  EXPECT_EQ(strict.exit_code, 2);
}

TEST_F(SingleRun, DroppedConnectionEndsInTheRfcErrorReport) {
  set_up(install, "EXEXML");
  const RunResult r = install.sensor({"SAP1", "TRANID=DROP"});
  // The library's own texts: its key and status, and what its message says.
  const bool nwrfc = library_backend() == LibraryBackend::NwRfc;
  // The classic library has separate words for the key and the status, while the NwRfc backend
  // reports the same word for both; the expected report therefore takes them as two values.
  const std::string key = nwrfc ? "RFC_COMMUNICATION_FAILURE" : "RFC_ERROR_COMMUNICATION";
  const std::string status = nwrfc ? "RFC_COMMUNICATION_FAILURE" : "CONNECTION CLOSED";
  // The NwRfc text is cut after the colon, since a value that differs from run to run, the port,
  // comes next.
  const std::string message = nwrfc ? "connection to partner '127.0.0.1:"
                                    : "connection closed during RFC_CALL_TRANSACTION_USING";
  // The masking takes the library's message out of the comparison, so the check after this one
  // looks for it in the raw output.
  EXPECT_EQ(library_texts_masked(r.out),
            install.console(rfc_error_report("RfcReceive", key, status)));
  EXPECT_NE(r.out.find(message), std::string::npos) << r.out;
  EXPECT_EQ(r.exit_code, 1);
}

TEST_F(SingleRun, SilentSystemEndsInTheReportWhenTheLibraryGivesUp) {
  set_up(install, "EXEXML");
  // The system never answers HANG, so the library's own limit of 300 ms must end the call. The 5
  // seconds asserted below leave room for a slow machine, yet stay under the 10 after which the
  // harness would step in; a run that hangs thus cannot pass.
  install.write_library_settings("CallTimeoutMs=300\n");
  const auto start = std::chrono::steady_clock::now();
  RunOptions options;
  options.timeout = std::chrono::seconds(10);
  const RunResult r = install.sensor({"SAP1", "TRANID=HANG"}, options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(r.timed_out);
  // rfind with position 0 tests for a prefix: the report must open the output. Only its start and
  // its closing lines are checked, not what the library writes between them.
  EXPECT_EQ(r.out.rfind(install.console("RFC error\noperation/code  : "), 0), 0u) << r.out;
  EXPECT_NE(r.out.find(install.console("\n* Programm aborted...\n* Error at EoXput-File...\n")),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.exit_code, 1);
}

TEST_F(SingleRun, PerDestinationFileIsAnnouncedCopiedAndUsed) {
  set_up(install, "EXEXML");
  const std::string config = "DEST=PRD\r\nTYPE=A\r\nASHOST=127.0.0.1\r\nSYSNR=00\r\n"
                             "GWHOST=127.0.0.1\r\nGWSERV=" + std::to_string(port()) + "\r\n";
  install.write_file("SapRfc.PRD", config);
  // An older SapRfc.ini that leads elsewhere: if the run used it as it stands, the logon would go
  // to the host "nowhere" instead of sapsim.
  install.write_file("SapRfc.ini", "DEST=OLD\nTYPE=A\nASHOST=nowhere\nSYSNR=99\n# longer\n");
  const RunResult r = install.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(masked(r.out), install.console("* SapRfc.Ini.......: PRD<\n" + xml_document(kSu01Text)));
  EXPECT_EQ(r.exit_code, 0);
  // The copy must equal its source, with its \r\n line ends, and nothing of the older content may
  // remain, so the file is replaced and not appended to.
  EXPECT_EQ(install.read_file("SapRfc.ini"), config);
}

TEST_F(SingleRun, APerDestinationFileWithALogonGroupLogsOnThroughTheMessageServer) {
  set_up(install, "EXEXML");
  // No application host or gateway is given, only the message server's port, the system's name and
  // a group. "sapmsPRD" is the name under which sapsim reports the port of its [message-server
  // PRD] section, and SPACE is the group defined there.
  install.write_file("SapRfc.PRD", "DEST=PRD\r\nTYPE=B\r\nMSHOST=127.0.0.1\r\nMSSERV=" +
                                       std::to_string(sim->port("sapmsPRD")) +
                                       "\r\nR3NAME=PRD\r\nGROUP=SPACE\r\n");
  const RunResult r = install.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(masked(r.out), install.console("* SapRfc.Ini.......: PRD<\n" + xml_document(kSu01Text)));
  EXPECT_EQ(r.exit_code, 0);
}

// Each password must have its own logon line for MONITOR in kSystems, or the logon is refused
// whatever the sensor does.
struct PasswordCase {
  const char* name;
  const char* password;
};

class SingleRunPassword : public SingleRun, public ::testing::WithParamInterface<PasswordCase> {};

// The connect string joins its values with blanks, unquoted: a blank or a key inside the
// password must stay in it, or the logon would go as another user, in another language or to
// another destination.
TEST_P(SingleRunPassword, ThroughAPerDestinationFileTheProfilesUserLogsOnWithIt) {
  // If the password "p USER=ROOT" were split at its blank, the logon would go out as user ROOT
  // with the password "p", which no logon line allows. In the same way "ab" and "a" alone are no
  // passwords of MONITOR, so a success proves that the whole text arrived.
  set_up(install, "EXEXML", GetParam().password);
  install.write_file("SapRfc.PRD", "DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSYSNR=00\n"
                                   "GWHOST=127.0.0.1\nGWSERV=" + std::to_string(port()) + "\n");
  const RunResult r = install.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(masked(r.out),
            install.console("* SapRfc.Ini.......: PRD<\n" + xml_document(kSu01Text)));
  EXPECT_EQ(r.exit_code, 0);
  if (library_backend() == LibraryBackend::NwRfc) {
    // The password is recorded masked, so this checks what surrounds it: USER is still MONITOR,
    // and RfcClose follows LANG directly, so no further parameter slipped in. LANG is D although
    // write_profile asks for E; that E arrives only when no destination file is in play.
    EXPECT_NE(install.read_file("nwrfc-parameters.txt")
                  .value_or("")
                  .find("\nCLIENT=100\nUSER=MONITOR\nPASSWD=********\nLANG=D\nRfcClose"),
              std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, SingleRunPassword,
    ::testing::Values(PasswordCase{"WithUserKey", "p USER=ROOT"},
                      PasswordCase{"WithLanguageKey", "ab LANG=Xy"},
                      PasswordCase{"WithDestinationKey", "a DEST=QQQ"}),
    [](const ::testing::TestParamInfo<PasswordCase>& param) {
      return std::string(param.param.name);
    });

// What the stand-in of the SDK was asked to open.
std::string recorded_parameters(const Installation& install) {
  // With no recording the text in brackets is returned, so a failed comparison says so instead of
  // showing an empty string.
  return install.read_file("nwrfc-parameters.txt").value_or("(nothing recorded)");
}

TEST_F(SingleRun, TheSdkIsGivenTheProfilesLogonWithoutItsPadding) {
  if (library_backend() != LibraryBackend::NwRfc) GTEST_SKIP() << "the NwRfc backend's own case";
  set_up(install, "EXEXML");
  const RunResult r = install.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // The whole recording is compared: one open, one close, and nothing besides. A blank left after
  // MONITOR or 100 would already break the match. The user was typed as "monitor" and arrives in
  // capitals.
  EXPECT_EQ(recorded_parameters(install),
            "RfcOpenConnection\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\nGWSERV=" +
                std::to_string(port()) +
                "\nCLIENT=100\nUSER=MONITOR\nPASSWD=********\nLANG=E\nRfcCloseConnection\n");
}

TEST_F(SingleRun, ADestinationsRouterAndSncSettingsReachTheSdk) {
  if (library_backend() != LibraryBackend::NwRfc) GTEST_SKIP() << "the NwRfc backend's own case";
  set_up(install, "EXEXML");
  install.write_file("SapRfc.PRD",
                     "DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\nGWSERV=" +
                         std::to_string(port()) +
                         "\nSAPROUTER=/H/router.example.com/S/3299/H/\nSNC_MODE=1\n"
                         "SNC_PARTNERNAME=p:CN=PRD\nSNC_QOP=9\n");
  const RunResult r = install.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // The search begins at the logon values, so the connection values before them are not compared.
  // It fixes the order, with the router and SNC settings after LANG, and each value must arrive
  // unchanged.
  EXPECT_NE(recorded_parameters(install).find(
                "\nCLIENT=100\nUSER=MONITOR\nPASSWD=********\nLANG=D\n"
                "SAPROUTER=/H/router.example.com/S/3299/H/\nSNC_MODE=1\nSNC_PARTNERNAME=p:CN=PRD\n"
                "SNC_QOP=9\n"),
            std::string::npos)
      << recorded_parameters(install);
}

TEST_F(SingleRun, AnSdkThatCannotBeLoadedFailsTheOpenAndTheTraceSaysWhy) {
  if (library_backend() != LibraryBackend::NwRfc) GTEST_SKIP() << "the NwRfc backend's own case";
  set_up(install, "EXEXML");
  // A path that leads to no file makes the loading fail before any connection is tried, so sapsim
  // plays no part in the result.
  install.write_library_settings("NwRfcLibrary=nowhere/sapnwrfc-library\n");
  const RunResult r = install.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(r.out, install.console(error_document("Error 1011: RFC-Open for PRD failed !")));
  EXPECT_EQ(r.exit_code, 2);
  const auto trace = install.read_file("Dev_Rfc.Trc");
  // ASSERT and not EXPECT, because the next check dereferences the optional.
  ASSERT_TRUE(trace);
  // The reason first: the trace line, cut at its end, keeps it.
  EXPECT_NE(trace->find("======> NetWeaver RFC SDK not loaded: the file does not exist ("),
            std::string::npos)
      << *trace;
}

TEST_F(SingleRun, ConsoleEchoFramesTheDocument) {
  set_up(install, "EXEXML");
  // The one argument shows up in three forms: the echo ends it at the '#' and keeps its small
  // letters (su01,START), the check shows the code alone in capitals (SU01), and the document's
  // text carries the word after the comma as ",Start...".
  const RunResult r = install.sensor({"SAP1", "TRANID=su01,START#ABC"});
  EXPECT_EQ(masked(r.out),
            install.console("* hh:mm:ss SAP Kolvameno Vers 4.3 / 29.08.22\n"
                            "* hh:mm:ss SAP1.P00, 127.0.0.1, PRD, 00, 100 State=Processing\n"
                            "* hh:mm:ss Kolvameno - TRANID=su01,START State=Executing\n"
                            "* Kolvam   Checking TranId: >SU01<\n" +
                            xml_document(kSu01Text + ",Start...") +
                            "\n* hh:mm:ss SAP Kolvameno now processed...\n"));
  EXPECT_EQ(r.exit_code, 0);
}

// shown and code are separate because the sensor derives them separately: a parameter text can be
// displayed as "(No Parameters)" and still yield a transaction code.
struct EchoCase {
  const char* name;
  std::vector<std::string> parameters;  // the arguments after the profile
  std::string shown;                    // in the Executing line
  std::string code;                     // in the Checking line
};

class SingleRunEcho : public SingleRun, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(SingleRunEcho, ExecutingLineShowsTheShortenedParameters) {
  // In PRTG mode an '@' bears on where the profile is looked for; Mirvale writes the same
  // document and takes the profile from the working directory.
  set_up(install, "Mirvale");
  std::vector<std::string> arguments = {"SAP1"};
  arguments.insert(arguments.end(), GetParam().parameters.begin(), GetParam().parameters.end());
  // The exit code is not looked at: two of the cases carry no transaction code, and this test is
  // about the echoed lines alone.
  const std::string out = masked(install.sensor(arguments).out);
  // Both lines are searched for as one text, so nothing may be printed between them.
  const std::string lines = install.console("* hh:mm:ss Kolvameno - " + GetParam().shown +
                                            " State=Executing\n* Kolvam   Checking TranId: >" +
                                            GetParam().code + "<\n");
  EXPECT_NE(out.find(lines), std::string::npos) << out;
}

// The arguments are joined with a blank and the display ends at the first '@' or '#':
// "TRANID=SU01@x#y" is cut at the '@'. "(Parameters" and "#ABC" become "(Parameters #ABC", of
// which only the word is left, and that is shown as "(No Parameters)". With the mark in first
// place nothing is left, which gives the same display.
INSTANTIATE_TEST_SUITE_P(
    Parameters, SingleRunEcho,
    ::testing::Values(
        EchoCase{"EndsAtHash", {"TRANID=SU01#"}, "TRANID=SU01", "SU01"},
        EchoCase{"ThirdArgumentJoined", {"TRANID=SU01", "$"}, "TRANID=SU01 $", "SU01"},
        EchoCase{"EndsAtAt", {"TRANID=SU01@x#y"}, "TRANID=SU01", "SU01"},
        EchoCase{"ParametersWordAlone", {"(Parameters", "#ABC"}, "(No Parameters)", ""},
        EchoCase{"NoWordAlone", {"(No", "#ABC"}, "(No Parameters)", ""},
        EchoCase{"AtFirst", {"@TRANID=SU01"}, "(No Parameters)", "SU01"},
        // Shown as no parameters, yet the code is read where it was typed.
        EchoCase{"HashFirst", {"#TRANID=su01"}, "(No Parameters)", "SU01"}),
    [](const ::testing::TestParamInfo<EchoCase>& param) { return std::string(param.param.name); });

TEST_F(SingleRun, LongTransactionCodeIsShownWholeAndSentAsItsFirstTwenty) {
  set_up(install, "EXEXML");
  // The code has 25 letters, a to y. kSystems lets only its first 20, A to T, succeed and answers
  // any other code with a failure, so the exit code 0 below proves what was sent.
  const RunResult r = install.sensor({"SAP1", "TRANID=abcdefghijklmnopqrstuvwxy", "%"});
  const std::string code = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  EXPECT_NE(r.out.find(install.console("* Kolvam   Checking TranId: >" + code + "<\n")),
            std::string::npos)
      << r.out;
  // The document must name all 25 letters although 20 were sent. It is searched for and not
  // compared whole, because echoed lines are printed as well.
  EXPECT_NE(masked(r.out).find(install.console(
                xml_document("(PRD) SAP Kolvameno: TranId = " + code + " (Respones-Times)"))),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
}  // namespace kolvameno::e2e
