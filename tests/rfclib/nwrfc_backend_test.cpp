// The NwRfc backend against a simulated system, through the stand-in of the SDK: outcomes,
// last errors and trace, the parameters the SDK is given, broken and silent connections,
// load-balanced logon, and SDK libraries that cannot be used.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "rfclib/nwrfc/sdk_library.h"
#include "support/sim_fixture.h"

namespace rfclib_test {
namespace {

using NwRfc = NwRfcTest;

class NwRfcOutcomes : public NwRfcTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(NwRfcOutcomes, ReturnCodeExceptionTextLastErrorAndTrace) { expect_outcome(GetParam()); }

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

TEST_F(NwRfc, SuccessDeliversSubrcAndTheMessagesInTheirFields) {
  const RfcHandle handle = open("PRD");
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
  EXPECT_EQ(recorded(), "RfcOpenConnection\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\n"
                        "GWSERV=" + std::to_string(port("PRD")) +
                        "\nCLIENT=100\nUSER=monitor\nPASSWD=********\nLANG=E\n"
                        "RfcCloseConnection\n");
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
  write_file("SapRfc.ini",
             "DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\nGWSERV=" +
                 std::to_string(port("PRD")) +
                 "\nSAPROUTER=/H/router.example.com/S/3299/H/\nSNC_MODE=1\n"
                 "SNC_PARTNERNAME=p:CN=PRD, O=Example\nSNC_QOP=9\nSNC_LIB=/opt/sap/libsapcrypto.so\n"
                 "RFC_TRACE=1\n");
  const RfcHandle handle = RfcOpenEx("CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD", nullptr);
  ASSERT_NE(handle, 0u) << last_error().message;
  EXPECT_EQ(recorded(), "RfcOpenConnection\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\n"
                        "GWSERV=" + std::to_string(port("PRD")) +
                        "\nCLIENT=100\nUSER=MONITOR\nPASSWD=********\nLANG=D\n"
                        "SAPROUTER=/H/router.example.com/S/3299/H/\nSNC_MODE=1\n"
                        "SNC_PARTNERNAME=p:CN=PRD, O=Example\nSNC_QOP=9\n"
                        "SNC_LIB=/opt/sap/libsapcrypto.so\n");
}

TEST_F(NwRfc, LoadBalancedLogonGoesToTheLeastBusyServerOfTheGroup) {
  write_file("SapRfc.ini", "DEST=LB\nTYPE=B\nMSHOST=127.0.0.1\nMSSERV=" +
                               std::to_string(port("sapmsPRD")) + "\nR3NAME=PRD\nGROUP=SPACE\n");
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
  EXPECT_EQ(recorded().substr(0, asked.size()), asked);
}

TEST_F(NwRfc, WhatTheSdkCannotReachIsRefusedBeforeItIsAsked) {
  RfcGatewayRecord gateway{"127.0.0.1", "3300"};
  RfcOpenOptions options{"OLD", 1, &gateway, "100", "MONITOR", kPassword, "E", 0};
  EXPECT_EQ(RfcOpen(&options), 0u);
  EXPECT_STREQ(last_error().message, "an R/2 system cannot be reached through the NetWeaver RFC SDK");
  EXPECT_STREQ(last_error().key, "RFC_ERROR_PROGRAM");
  EXPECT_EQ(recorded(), "");
}

TEST_F(NwRfc, AnUnreachablePartnerIsTheSdksNetworkReportInShort) {
  const std::string service = std::to_string(unused_port());
  RfcHostRecord host{"127.0.0.1", 0, "127.0.0.1", service.c_str()};
  RfcOpenOptions options{"PRD", 0, &host, "100", "MONITOR", kPassword, "E", 0};
  EXPECT_EQ(RfcOpen(&options), 0u);
  const RfcErrorInfo error = last_error();
  EXPECT_STREQ(error.key, "RFC_COMMUNICATION_FAILURE");
  EXPECT_EQ(std::string(error.message), "partner '127.0.0.1:" + service + "' not reached");
  EXPECT_EQ(std::string(error.internal_status),
            "RfcOpen partner 127.0.0.1:3300 client 100 user MONITOR group COMMUNICATION_FAILURE");
}

// Without a handler to tell, the open is handed on to the library's thread and given up.
TEST_F(NwRfc, ALogonLeftUnansweredFailsAfterTheLibrarysTimeouts) {
  RfcHandle handle = 1;
  const long long ms = elapsed_ms([&] { handle = open("SLO"); });
  EXPECT_EQ(handle, 0u);
  EXPECT_GE(ms, kConnectTimeoutMs + kCallTimeoutMs - 50);
  EXPECT_LT(ms, kConnectTimeoutMs + kCallTimeoutMs + 1000);
  EXPECT_STREQ(last_error().key, "RFC_ERROR_TIMEOUT");
}

TEST_F(NwRfc, ABrokenConnectionTellsTheHandlerAndIsNotClosedAgain) {
  handler_calls().clear();
  RfcEnvironmentRecord environment{sensor_like_handler, nullptr};
  RfcEnvironment(&environment);
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(call(handle, "DROP").code, RFC_FAILURE);
  EXPECT_EQ(handler_calls(), std::vector<std::string>{"RfcReceive"});
  EXPECT_STREQ(error_in_handler().key, "RFC_COMMUNICATION_FAILURE");
  const std::string trace = diagnosis_of(read_file("Dev_Rfc.Trc"));
  EXPECT_EQ(trace.rfind("connection to partner '127.0.0.1:", 0), 0u) << trace;
  // The handler's close left the connection alone: the SDK had given it up.
  EXPECT_EQ(recorded().find("RfcCloseConnection"), std::string::npos);
}

// A handler like the sensor's, and then what ends the SDK's wait at last: the simulated
// systems stop (the sensor's handler ends the process instead). It runs on the library's
// thread; the test waits for it to end before the fixture stops the systems itself.
sapsim::Server* stopped_by_handler = nullptr;
long long handler_called_after_ms = -1;
std::chrono::steady_clock::time_point watched_since;
std::atomic<bool> handler_ended{false};

void handler_that_stops_the_systems(const char* operation) {
  handler_called_after_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - watched_since)
                                .count();
  sensor_like_handler(operation);
  stopped_by_handler->stop();
  handler_ended = true;
}

void wait_for_the_handler() {
  for (int i = 0; i < 500 && !handler_ended; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(handler_ended);
}

TEST_F(NwRfc, ACallLeftUnansweredTellsTheHandlerAtItsDeadline) {
  handler_calls().clear();
  handler_ended = false;
  stopped_by_handler = &server_;
  RfcEnvironmentRecord environment{handler_that_stops_the_systems, nullptr};
  RfcEnvironment(&environment);
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  watched_since = std::chrono::steady_clock::now();
  EXPECT_EQ(call(handle, "MUTE").code, RFC_FAILURE);
  wait_for_the_handler();
  EXPECT_GE(handler_called_after_ms, kCallTimeoutMs - 50);
  EXPECT_LT(handler_called_after_ms, kCallTimeoutMs + 1000);
  EXPECT_EQ(handler_calls(), std::vector<std::string>{"RfcReceive"});
  EXPECT_STREQ(error_in_handler().key, "RFC_ERROR_TIMEOUT");
  EXPECT_EQ(diagnosis_of(read_file("Dev_Rfc.Trc")).rfind("no answer to RFC_CALL_TRANSACTION_USING", 0),
            0u);
  EXPECT_EQ(recorded().find("RfcCloseConnection"), std::string::npos);
}

TEST_F(NwRfc, ALogonLeftUnansweredTellsTheHandlerAtTheOpensDeadline) {
  handler_calls().clear();
  handler_ended = false;
  stopped_by_handler = &server_;
  RfcEnvironmentRecord environment{handler_that_stops_the_systems, nullptr};
  RfcEnvironment(&environment);
  watched_since = std::chrono::steady_clock::now();
  EXPECT_EQ(open("SLO"), 0u);
  wait_for_the_handler();
  EXPECT_GE(handler_called_after_ms, kConnectTimeoutMs + kCallTimeoutMs - 50);
  EXPECT_LT(handler_called_after_ms, kConnectTimeoutMs + kCallTimeoutMs + 1000);
  EXPECT_EQ(handler_calls(), std::vector<std::string>{"RfcOpen"});
  EXPECT_STREQ(error_in_handler().key, "RFC_ERROR_TIMEOUT");
}

TEST_F(NwRfc, AConnectionTheSdkClosedIsNeitherCalledNorClosedAgain) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(call(handle, "SYS").code, RFC_SYS_EXCEPTION);
  handler_calls().clear();
  RfcEnvironmentRecord environment{sensor_like_handler, nullptr};
  RfcEnvironment(&environment);
  EXPECT_EQ(call(handle, "OK4").code, RFC_FAILURE);
  EXPECT_EQ(handler_calls(), std::vector<std::string>{"RfcCall"});
  EXPECT_STREQ(error_in_handler().status, "CONNECTION BROKEN");
  RfcClose(handle);
  EXPECT_EQ(recorded().find("RfcCloseConnection"), std::string::npos);
}

TEST_F(NwRfc, WhatThisBackendCannotSendIsRefusedWithoutTouchingTheConnection) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  std::int32_t number = 5;
  RfcParameter integer[] = {{"COUNT", 5, RFC_TYPE_INT, 4, &number}, {nullptr, 0, 0, 0, nullptr}};
  EXPECT_EQ(RfcCall(handle, "RFC_PING", integer, nullptr), RFC_FAILURE);
  EXPECT_STREQ(last_error().message,
               "exporting value COUNT is no character or numeric text, which is all this backend "
               "sends");
  ItHandle table = ItCreate("BT_DATA", 309, 0, 0);
  RfcTable untyped[] = {{"BT_DATA", 7, 0, table}, {nullptr, 0, 0, nullptr}};
  EXPECT_EQ(RfcCall(handle, "RFC_PING", nullptr, untyped), RFC_FAILURE);
  EXPECT_STREQ(last_error().message, "table BT_DATA names no installed line structure");
  ItDelete(table);
  EXPECT_EQ(call(handle, "OK4", {std::string(309, ' ')}).code, RFC_FAILURE);
  EXPECT_STREQ(last_error().message, "table BT_DATA has lines; this backend sends tables without lines");
  EXPECT_EQ(read_file("Dev_Rfc.Trc"), "");
  EXPECT_EQ(call(handle, "OK4").code, RFC_OK);
}

struct LoadCase {
  const char* name;
  const char* variant;  // of the stand-in; null for a library that is not there
  const char* status;
  const char* message_end;
};

class NwRfcLoading : public ::testing::TestWithParam<LoadCase> {};

TEST_P(NwRfcLoading, ALibraryThatCannotServeIsRefusedAndTheErrorSaysWhy) {
  const LoadCase& c = GetParam();
  const std::string path = c.variant != nullptr ? standin_library(c.variant)
                                                : standin_library("missing/");
  rfc32::ErrorRecord failure;
  EXPECT_FALSE(rfc32::nwrfc::load_sdk_library(path, failure));
  EXPECT_EQ(failure.key, "RFC_ERROR_CONFIGURATION");
  EXPECT_EQ(failure.status, c.status);
  const std::string& message = failure.message;
  ASSERT_GE(message.size(), std::strlen(c.message_end));
  EXPECT_EQ(message.substr(message.size() - std::strlen(c.message_end)), c.message_end) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NwRfcLoading,
    ::testing::Values(
        LoadCase{"TooOld", "old/", "SDK TOO OLD",
                 "NetWeaver RFC SDK 7.20 patch level 12 is older than 7.21, the oldest this "
                 "library supports"},
        LoadCase{"WithoutInvoke", "partial/", "SDK FUNCTION MISSING", " lacks RfcInvoke"},
        LoadCase{"Missing", nullptr, "SDK NOT LOADED", ""}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return param.param.name; });

TEST(NwRfcLoading, AMissingLibraryIsNamedInTheError) {
  rfc32::ErrorRecord failure;
  EXPECT_FALSE(rfc32::nwrfc::load_sdk_library(standin_library("missing/"), failure));
  EXPECT_EQ(failure.message.rfind("NetWeaver RFC SDK not loaded: ", 0), 0u) << failure.message;
  EXPECT_NE(failure.message.find("missing"), std::string::npos) << failure.message;
  EXPECT_TRUE(rfc32::nwrfc::load_sdk_library(standin_library(), failure)) << failure.message;
}

}  // namespace
}  // namespace rfclib_test
