// The NwRfc backend against a simulated system, through the stand-in of the SDK: outcomes,
// last errors and trace, the parameters the SDK is given, broken and silent connections,
// load-balanced logon, and SDK libraries that cannot be used or do not load in time.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "base/platform/shared_library.h"
#include "rfclib/nwrfc/sdk_library.h"
#include "support/refused_threads.h"
#include "support/sim_fixture.h"
#include "support/temp_directory.h"

namespace rfclib_test {
namespace {

using NwRfc = NwRfcTest;

// Combines the fixture with a value parameter, so each Outcome below runs as a test of its own.
class NwRfcOutcomes : public NwRfcTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(NwRfcOutcomes, ReturnCodeExceptionTextLastErrorAndTrace) { expect_outcome(GetParam()); }

// In each row the number is the return code. EXC0 raises without a text, so the exception text
// stays empty and the key falls back to RFC_ABAP_EXCEPTION. In RC7 the simulated code 7 arrives as
// the SDK's unknown error: call_outcome hands that code on unchanged, so the caller sees 28 and
// the 7 survives in the message alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, NwRfcOutcomes,
    ::testing::Values(
        Outcome{"OK4", 0, "", "", ""},
        Outcome{"FAIL", 1, "", "RFC_EXTERNAL_FAILURE", "Update task terminated"},
        Outcome{"EXC", 2, "USER_LOCKED", "USER_LOCKED",
                "exception USER_LOCKED raised by RFC_CALL_TRANSACTION_USING"},
        Outcome{"EXC0", 2, "", "RFC_ABAP_EXCEPTION",
                "exception without text raised by RFC_CALL_TRANSACTION_USING"},
        Outcome{"SYS", 3, "SYSTEM_FAILURE: dump in SAPLSBDC", "SYSTEM_FAILURE: dump in SAPLSBDC",
                "system exception SYSTEM_FAILURE: dump in SAPLSBDC in RFC_CALL_TRANSACTION_USING"},
        Outcome{"MSG", 3, "Not authorized for MSG", "Not authorized for MSG",
                "system exception Not authorized for MSG in RFC_CALL_TRANSACTION_USING"},
        Outcome{"RC7", 28, "", "RFC_UNKNOWN_ERROR",
                "RFC_UNKNOWN_ERROR (28) from RFC_CALL_TRANSACTION_USING: return code 7"}),
    outcome_name);

// The code is given in lower case and still has to bring OK4's answer.
TEST_F(NwRfc, SuccessDeliversSubrcAndTheMessagesInTheirFields) {
  const RfcHandle handle = open("PRD");
  // An assertion and not an expectation, as a call on handle 0 would bury the real cause under
  // follow-on failures. The streamed text is evaluated on failure, when the last error still
  // belongs to the open.
  ASSERT_NE(handle, 0u) << last_error().message;
  const CallResult result = call(handle, "ok4");
  ASSERT_EQ(result.code, RFC_OK) << last_error().message;
  expect_ok4_answer(result);
  EXPECT_TRUE(result.batch.empty());
}

TEST_F(NwRfc, TheSdkGetsTheLogonWithoutPaddingAndNothingWritesThePassword) {
  const RfcHandle handle = open("PRD", "monitor     ", "Secret-1  ");
  ASSERT_NE(handle, 0u) << last_error().message;
  RfcClose(handle);
  // The whole record is compared, so an extra, missing or reordered parameter fails too.
  // USER=monitor shows that the padding is cut and the case kept. GWHOST and GWSERV are named
  // because the simulator's port is not the 3300 that SYSNR=00 stands for.
  EXPECT_EQ(recorded(), "RfcOpenConnection\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\n"
                        "GWSERV=" + std::to_string(port("PRD")) +
                        "\nCLIENT=100\nUSER=monitor\nPASSWD=********\nLANG=E\n"
                        "RfcCloseConnection\n");
  // A wrong password proves that the logon is really checked, and gives a failed logon whose error
  // and trace can be searched below.
  EXPECT_EQ(open("PRD", "MONITOR", "Secret-2"), 0u);
  const RfcErrorInfo error = last_error();
  EXPECT_STREQ(error.key, "RFC_LOGON_FAILURE");
  EXPECT_STREQ(error.status, "RFC_LOGON_FAILURE");
  EXPECT_STREQ(error.message, "Name or password is incorrect (repeat logon)");
  const std::string trace = read_file("Dev_Rfc.Trc");
  EXPECT_EQ(diagnosis_of(trace), "Name or password is incorrect (repeat logon)");
  for (const std::string& text : {trace, recorded(), std::string(error.internal_status)})
    EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
}

TEST_F(NwRfc, ADestinationsRouterAndSncSettingsArePassedOn) {
  // The partner name holds a comma and a blank and is expected back whole, so a value in this file
  // runs to the end of its line. The expected record below has no line for RFC_TRACE=1.
  write_file("SapRfc.ini",
             "DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\nGWSERV=" +
                 std::to_string(port("PRD")) +
                 "\nSAPROUTER=/H/router.example.com/S/3299/H/\nSNC_MODE=1\n"
                 "SNC_PARTNERNAME=p:CN=PRD, O=Example\nSNC_QOP=9\nSNC_LIB=/opt/sap/libsapcrypto.so\n"
                 "RFC_TRACE=1\n");
  // DEST leads to the entry above. Client, user, password and language come from this string, the
  // rest from the entry, and the SDK gets the router and SNC settings after the logon.
  const RfcHandle handle = RfcOpenEx("CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD", nullptr);
  ASSERT_NE(handle, 0u) << last_error().message;
  EXPECT_EQ(recorded(), "RfcOpenConnection\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\n"
                        "GWSERV=" + std::to_string(port("PRD")) +
                        "\nCLIENT=100\nUSER=MONITOR\nPASSWD=********\nLANG=D\n"
                        "SAPROUTER=/H/router.example.com/S/3299/H/\nSNC_MODE=1\n"
                        "SNC_PARTNERNAME=p:CN=PRD, O=Example\nSNC_QOP=9\n"
                        "SNC_LIB=/opt/sap/libsapcrypto.so\n");
}

// The first connection stays open while the second is made. That is what makes PRD the busier
// server and sends the second logon to PR2; closing it in between would take away the difference
// the test relies on.
TEST_F(NwRfc, LoadBalancedLogonGoesToTheLeastBusyServerOfTheGroup) {
  write_file("SapRfc.ini", "DEST=LB\nTYPE=B\nMSHOST=127.0.0.1\nMSSERV=" +
                               std::to_string(port("sapmsPRD")) + "\nR3NAME=PRD\nGROUP=SPACE\n");
  // WHO answers with the name of the system that served it, as its exception text. A failed open
  // yields a readable text instead, so the comparison shows it rather than calling on handle 0.
  const auto served_by = [this](RfcHandle handle) {
    return handle == 0 ? std::string("(no connection)") : call(handle, "WHO").exception;
  };
  const char* connect = "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=LB";
  const RfcHandle first = RfcOpenEx(connect, nullptr);
  EXPECT_EQ(served_by(first), "PRD") << last_error().message;
  const RfcHandle second = RfcOpenEx(connect, nullptr);
  EXPECT_EQ(served_by(second), "PR2") << last_error().message;
  const std::string asked = "RfcOpenConnection\nMSHOST=127.0.0.1\nMSSERV=" +
                            std::to_string(port("sapmsPRD")) +
                            "\nSYSID=PRD\nGROUP=SPACE\nCLIENT=100\n";
  // Just the start is compared, because the rest of the first logon, the second logon and what
  // follows stand behind it. The entry's R3NAME reaches the SDK as SYSID.
  EXPECT_EQ(recorded().substr(0, asked.size()), asked);
}

TEST_F(NwRfc, WhatTheSdkCannotReachIsRefusedBeforeItIsAsked) {
  RfcGatewayRecord gateway{"127.0.0.1", "3300"};
  // The value 1 goes with a gateway record, as the 0 in the next test goes with a host record.
  RfcOpenOptions options{"OLD", 1, &gateway, "100", "MONITOR", kPassword, "E", 0};
  EXPECT_EQ(RfcOpen(&options), 0u);
  EXPECT_STREQ(last_error().message, "an R/2 system cannot be reached through the NetWeaver RFC SDK");
  EXPECT_STREQ(last_error().key, "RFC_ERROR_PROGRAM");
  // An empty record shows that the refusal is the backend's own and that no SDK logon was
  // attempted.
  EXPECT_EQ(recorded(), "");
}

TEST_F(NwRfc, AnUnreachablePartnerIsTheSdksNetworkReportInShort) {
  const std::string service = std::to_string(unused_port());
  // The record points into service, so that string has to live until RfcOpen has returned. Nothing
  // listens on the port, which makes the gateway the part that cannot be reached.
  RfcHostRecord host{"127.0.0.1", 0, "127.0.0.1", service.c_str()};
  RfcOpenOptions options{"PRD", 0, &host, "100", "MONITOR", kPassword, "E", 0};
  EXPECT_EQ(RfcOpen(&options), 0u);
  const RfcErrorInfo error = last_error();
  EXPECT_STREQ(error.key, "RFC_COMMUNICATION_FAILURE");
  // The SDK reports network errors as a block of labelled lines; what is expected here is the text
  // of its ERROR line alone.
  EXPECT_EQ(std::string(error.message), "partner '127.0.0.1:" + service + "' not reached");
  // The partner the SDK was sent to: the gateway's port, not the system number's 3300.
  EXPECT_EQ(std::string(error.internal_status), "RfcOpen partner 127.0.0.1:" + service +
                                                    " client 100 user MONITOR group "
                                                    "COMMUNICATION_FAILURE");
}

// The thread the handler was last called on.
std::thread::id handler_thread;

// The handler is a plain function pointer and cannot capture anything, so the thread is left in
// the variable above. Handing on to sensor_like_handler keeps the recorded calls and the error
// seen in the handler available to the test.
void handler_on_its_thread(const char* operation) {
  handler_thread = std::this_thread::get_id();
  sensor_like_handler(operation);
}

// Clears the record first, so a test sees the calls made since its own installation. A null
// handler stands for having none.
void install_handler(RfcErrorHandler handler) {
  handler_calls().clear();
  RfcEnvironmentRecord environment{handler, nullptr};
  RfcEnvironment(&environment);
}

// A logon that is not answered fails at its deadline, whatever the error handler would do:
// the handler is not told of an open.
TEST_F(NwRfc, ALogonLeftUnansweredFailsAtItsDeadline) {
  // Runs once without a handler and once with one; result, time and error have to be the same both
  // times.
  for (const RfcErrorHandler handler : {RfcErrorHandler{nullptr}, &sensor_like_handler}) {
    install_handler(handler);
    // Starts at 1 so that the 0 expected below can come from the open alone.
    RfcHandle handle = 1;
    const long long ms = elapsed_ms([&] { handle = open("SLO"); });
    EXPECT_EQ(handle, 0u);
    // A logon may take the connect and the call timeout together. The lower bound, with 50 ms of
    // tolerance, shows that the wait really took place and no earlier error ended it; the upper
    // one allows a second for a slow machine.
    EXPECT_GE(ms, kConnectTimeoutMs + kCallTimeoutMs - 50);
    EXPECT_LT(ms, kConnectTimeoutMs + kCallTimeoutMs + 1000);
    EXPECT_STREQ(last_error().key, "RFC_ERROR_TIMEOUT");
    EXPECT_TRUE(handler_calls().empty());
  }
}

// A call that is not answered ends at its deadline, whether the handler returns (as the
// sensor's does in the strict item run) or not; it is told on the caller's thread, and the
// next system is checked as if nothing had been left behind.
TEST_F(NwRfc, ACallLeftUnansweredIsToldToTheHandlerAtItsDeadlineAndTheRunGoesOn) {
  install_handler(handler_on_its_thread);
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  int code = -1;
  const long long ms = elapsed_ms([&] { code = call(handle, "MUTE").code; });
  EXPECT_EQ(code, RFC_FAILURE);
  EXPECT_GE(ms, kCallTimeoutMs - 50);
  EXPECT_LT(ms, kCallTimeoutMs + 1000);
  // One entry, and named RfcReceive: the request was out and its answer awaited. A call refused
  // before it is sent is reported as RfcCall instead.
  EXPECT_EQ(handler_calls(), std::vector<std::string>{"RfcReceive"});
  // The SDK's call runs on a thread of the library's, so a handler called from there would show
  // another id. Callers can count on their handler running on the thread that made the call.
  EXPECT_EQ(handler_thread, std::this_thread::get_id());
  EXPECT_STREQ(error_in_handler().key, "RFC_ERROR_TIMEOUT");
  const std::string diagnosis = diagnosis_of(read_file("Dev_Rfc.Trc"));
  // A search with rfind from position 0 can match at the start alone, so this checks how the text
  // begins and leaves open what follows.
  EXPECT_EQ(diagnosis.rfind("no answer to RFC_CALL_TRANSACTION_USING", 0), 0u) << diagnosis;
  RfcClose(handle);
  // The unanswered call still holds this connection, so closing the handle must not lead to a
  // close in the SDK. This has to be checked before the second connection, whose regular close is
  // recorded.
  EXPECT_EQ(recorded().find("RfcCloseConnection"), std::string::npos);

  const RfcHandle next = open("PRD");
  ASSERT_NE(next, 0u) << last_error().message;
  EXPECT_EQ(call(next, "OK4").code, RFC_OK) << last_error().message;
  RfcClose(next);
  // The counterpart to the check above: an ordinary close does show up in the record, so its
  // absence there means something.
  EXPECT_NE(recorded().find("RfcCloseConnection"), std::string::npos);
}

TEST_F(NwRfc, ALogoffLeftUnansweredIsGivenUpAtItsDeadline) {
  install_handler(sensor_like_handler);
  const RfcHandle handle = open("SLF");
  ASSERT_NE(handle, 0u) << last_error().message;
  // RfcClose has no result that is looked at here; the time it took and the last error tell how it
  // ended.
  const long long ms = elapsed_ms([&] { RfcClose(handle); });
  EXPECT_GE(ms, kCallTimeoutMs - 50);
  EXPECT_LT(ms, kCallTimeoutMs + 1000);
  EXPECT_STREQ(last_error().key, "RFC_ERROR_TIMEOUT");
  EXPECT_EQ(std::string(last_error().message).rfind("no answer to the logoff within", 0), 0u)
      << last_error().message;
  // Like an open, a logoff that fails is not told to the handler.
  EXPECT_TRUE(handler_calls().empty());
}

#ifndef _WIN32
// A step for which no thread can be had fails at once in the library's words and is not
// made. Once threads can be had again, a logon goes through.
TEST_F(NwRfc, AStepWithoutAThreadFailsAtOnceAndSaysSo) {
  install_handler(nullptr);  // the sensor's would close every connection at the first
  // Both connections have to be opened while threads can still be had. One is used up by a call
  // that is not answered; the other stays idle, so a call and a logoff can be refused on it later.
  const RfcHandle left = open("PRD");
  const RfcHandle kept = open("PRD");
  ASSERT_NE(left, 0u) << last_error().message;
  ASSERT_NE(kept, 0u) << last_error().message;
  ASSERT_EQ(call(left, "MUTE").code, RFC_FAILURE);  // the library's thread is left with it
  // Taken after the unanswered call and before threads are refused, so the comparison below covers
  // just the three refused steps.
  const std::string before = recorded();
  // Reads the last error, so it has to run directly after the step it names, before the next one
  // replaces that error.
  const auto expect_failed = [this](const std::string& step) {
    const RfcErrorInfo error = last_error();
    EXPECT_STREQ(error.key, "RFC_ERROR_PROGRAM");
    EXPECT_STREQ(error.status, "LIBRARY FAILURE");
    EXPECT_EQ(std::string(error.message), step + " failed: no thread for the SDK's call");
  };
  {
    // Threads are refused for as long as this object lives. The enclosing braces end that before
    // the logon that has to succeed.
    kolvameno::testing::RefusedThreads refused;
    long long ms = elapsed_ms([&] { EXPECT_EQ(call(kept, "OK4").code, RFC_FAILURE); });
    expect_failed("RFC_CALL_TRANSACTION_USING");
    ms += elapsed_ms([&] { RfcClose(kept); });
    expect_failed("the logoff");
    ms += elapsed_ms([&] { EXPECT_EQ(open("PRD"), 0u); });
    expect_failed("the logon");
    // The time is summed over call, logoff and logon: together they have to stay below 300 ms, so
    // none of them may wait for a thread to turn up.
    EXPECT_LT(ms, 300);
  }
  EXPECT_EQ(recorded(), before);  // the SDK was asked for nothing
  const RfcHandle next = open("PRD");
  ASSERT_NE(next, 0u) << last_error().message;
  EXPECT_EQ(call(next, "OK4").code, RFC_OK) << last_error().message;
  RfcClose(next);
}
#endif

TEST_F(NwRfc, ABrokenConnectionTellsTheHandlerAndIsNotClosedAgain) {
  handler_calls().clear();
  RfcEnvironmentRecord environment{sensor_like_handler, nullptr};
  RfcEnvironment(&environment);
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(call(handle, "DROP").code, RFC_FAILURE);
  // The connection is lost while the answer is awaited, hence RfcReceive and a single report.
  EXPECT_EQ(handler_calls(), std::vector<std::string>{"RfcReceive"});
  EXPECT_STREQ(error_in_handler().key, "RFC_COMMUNICATION_FAILURE");
  const std::string trace = diagnosis_of(read_file("Dev_Rfc.Trc"));
  // The check stops after the host, because the port that follows differs from run to run.
  EXPECT_EQ(trace.rfind("connection to partner '127.0.0.1:", 0), 0u) << trace;
  // The handler's close left the connection alone: the SDK had given it up.
  EXPECT_EQ(recorded().find("RfcCloseConnection"), std::string::npos);
}

TEST_F(NwRfc, AConnectionTheSdkClosedIsNeitherCalledNorClosedAgain) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  // A system exception makes the SDK close the connection, yet the caller still holds a handle
  // that looks usable. That is the state the rest of the test needs.
  EXPECT_EQ(call(handle, "SYS").code, RFC_SYS_EXCEPTION);
  // The handler is installed after the system exception, so what it records belongs to the second
  // call.
  handler_calls().clear();
  RfcEnvironmentRecord environment{sensor_like_handler, nullptr};
  RfcEnvironment(&environment);
  EXPECT_EQ(call(handle, "OK4").code, RFC_FAILURE);
  // Reported as RfcCall because the backend knows the connection is gone and refuses before
  // anything is sent.
  EXPECT_EQ(handler_calls(), std::vector<std::string>{"RfcCall"});
  EXPECT_STREQ(error_in_handler().status, "CONNECTION BROKEN");
  RfcClose(handle);
  EXPECT_EQ(recorded().find("RfcCloseConnection"), std::string::npos);
}

TEST_F(NwRfc, WhatThisBackendCannotSendIsRefusedWithoutTouchingTheConnection) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  std::int32_t number = 5;
  // The lists carry no count: a row with a null name ends them, here and in the table list below.
  RfcParameter integer[] = {{"COUNT", 5, RFC_TYPE_INT, 4, &number}, {nullptr, 0, 0, 0, nullptr}};
  EXPECT_EQ(RfcCall(handle, "RFC_PING", integer, nullptr), RFC_FAILURE);
  EXPECT_STREQ(last_error().message,
               "exporting value COUNT is no character or numeric text, which is all this backend "
               "sends");
  // The table has no lines yet, so the refusal below can be put down to the type 0 in its row,
  // which names no structure.
  ItHandle table = ItCreate("BT_DATA", 309, 0, 0);
  RfcTable untyped[] = {{"BT_DATA", 7, 0, table}, {nullptr, 0, 0, nullptr}};
  EXPECT_EQ(RfcCall(handle, "RFC_PING", nullptr, untyped), RFC_FAILURE);
  EXPECT_STREQ(last_error().message, "table BT_DATA names no installed line structure");
  ItDelete(table);
  // One line of 309 blanks, the width of the table. A blank line still counts as a line.
  EXPECT_EQ(call(handle, "OK4", {std::string(309, ' ')}).code, RFC_FAILURE);
  EXPECT_STREQ(last_error().message, "table BT_DATA has lines; this backend sends tables without lines");
  // The refusals above reach the last error but not the trace. The call after this check proves
  // that the connection still works.
  EXPECT_EQ(read_file("Dev_Rfc.Trc"), "");
  EXPECT_EQ(call(handle, "OK4").code, RFC_OK);
}

TEST_F(NwRfc, TheDescriptionNamesTheSdksReleaseAndWhereItWasLoadedFrom) {
  EXPECT_EQ(std::string(RfcLibraryDescription()),
            "Backend: NwRfc\nNetWeaver RFC SDK: 7.50 patch level 12\nLoaded from: " +
                standin_library() + "\n");
}

// An empty value removes the variable on both platforms: _putenv_s does so by itself, elsewhere
// unsetenv is needed. The change holds for the whole process, so a test has to undo it.
void set_environment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  if (*value == '\0')
    unsetenv(name);
  else
    setenv(name, value, 1);
#endif
}

// A deadline from now that a load that ends keeps: only a hang passes it.
rfc32::nwrfc::Deadline load_bound() { return rfc32::nwrfc::deadline_in(60000); }

// Path and message are owned strings because they are put together when the tests are registered;
// pointers into temporaries would not last until a test runs.
struct LoadCase {
  const char* name;
  std::string path;
  std::string message;  // what follows the reason: " (" path ")"
  const char* status;
};

// Needs no simulated system, as load_sdk_within is given its path directly. The plain TESTs below
// share the name but do not derive from this class.
class NwRfcLoading : public ::testing::TestWithParam<LoadCase> {};

// Every failure says what is wrong first and names the file after it.
TEST_P(NwRfcLoading, ALibraryThatCannotServeIsRefusedAndTheErrorSaysWhyFirst) {
  const LoadCase& c = GetParam();
  rfc32::ErrorRecord failure;
  EXPECT_FALSE(rfc32::nwrfc::load_sdk_within(c.path, load_bound(), failure));
  EXPECT_EQ(failure.key, "RFC_ERROR_CONFIGURATION");
  EXPECT_EQ(failure.status, c.status);
  EXPECT_EQ(failure.message, c.message + " (" + c.path + ")");
}

// The three rows fail at different stages: the file is absent, a function is absent, or the
// release is too old. Each has its own status, while the key is the same for all three.
INSTANTIATE_TEST_SUITE_P(
    Cases, NwRfcLoading,
    ::testing::Values(
        LoadCase{"TooOld", standin_library("old/"),
                 "NetWeaver RFC SDK 7.20 patch level 12 is older than 7.21, the oldest this "
                 "library supports",
                 "SDK TOO OLD"},
        LoadCase{"WithoutInvoke", standin_library("partial/"), "NetWeaver RFC SDK lacks RfcInvoke",
                 "SDK FUNCTION MISSING"},
        LoadCase{"Missing", standin_library("missing/"),
                 "NetWeaver RFC SDK not loaded: the file does not exist", "SDK NOT LOADED"}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return param.param.name; });

// A file that is no library is never given to the loader.
TEST(NwRfcLoading, AFileThatIsNoLibraryIsRefusedBeforeTheLoad) {
  kolvameno::testing::TempDirectory directory;
  const std::string path =
      (directory.path() / kolvameno::platform::shared_library_file_name("sapnwrfc")).string();
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // the load looks at it. The file has the platform's library name, which leaves its content as
  // the reason for the refusal.
  std::ofstream(path, std::ios::binary) << "not a library\n";
  rfc32::ErrorRecord failure;
  EXPECT_FALSE(rfc32::nwrfc::load_sdk_within(path, load_bound(), failure));
#ifdef _WIN32
  const std::string reason = "the file is not a DLL (no PE header)";
#else
  const std::string reason = "the file is not a library (no ELF header)";
#endif
  EXPECT_EQ(failure.message, "NetWeaver RFC SDK not loaded: " + reason + " (" + path + ")");
}

TEST(NwRfcLoading, TheSdkLoadsWithItsReleaseAndPath) {
  rfc32::ErrorRecord failure;
  const auto sdk = rfc32::nwrfc::load_sdk_within(standin_library(), load_bound(), failure);
  ASSERT_TRUE(sdk) << failure.message;
  EXPECT_EQ(rfc32::nwrfc::release_text(sdk->release), "7.50 patch level 12");
  EXPECT_EQ(sdk->path, standin_library());
}

// A version query that never returns is left at the deadline; the load fails and says where
// it hung.
TEST(NwRfcLoading, AVersionQueryThatHangsIsLeftAtTheDeadline) {
  set_environment("NWRFC_STANDIN_STUCK", "version");
  rfc32::ErrorRecord failure;
  std::optional<rfc32::nwrfc::LoadedSdk> sdk;
  // A deadline of 300 ms replaces the generous bound used elsewhere, as this load is meant to run
  // into it. The result is accepted between 250 and 1300 ms, and the message has to repeat the
  // 300.
  const long long ms = elapsed_ms([&] {
    sdk = rfc32::nwrfc::load_sdk_within(standin_library(), rfc32::nwrfc::deadline_in(300), failure);
  });
  set_environment("NWRFC_STANDIN_STUCK", "");
  EXPECT_FALSE(sdk);
  EXPECT_GE(ms, 250);
  EXPECT_LT(ms, 1300);
  EXPECT_EQ(failure.status, "SDK NOT LOADED");
  EXPECT_EQ(failure.message, "NetWeaver RFC SDK not loaded: RfcGetVersion did not return within "
                             "300 ms (" + standin_library() + ")");
}

}  // namespace
}  // namespace rfclib_test
