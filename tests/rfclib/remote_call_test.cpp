// RfcCall and RfcReceive against the outcomes a simulated system can give.
#include "rfclib/sim_fixture.h"

namespace rfclib_test {
namespace {

using RemoteCall = SimTest;

struct Outcome {
  const char* transaction;
  int code;
  const char* exception;  // as RfcReceive delivers it
  const char* key;        // of the last error; "" when the call succeeded
  const char* trace;      // what the trace diagnosis finds; "" for no trace file
};

class Outcomes : public SimTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(Outcomes, ReturnCodeExceptionTextLastErrorAndTrace) {
  const Outcome& expected = GetParam();
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  const CallResult result = call(handle, expected.transaction);
  EXPECT_EQ(result.code, expected.code);
  EXPECT_EQ(result.exception, expected.exception);
  if (*expected.key != '\0') {
    EXPECT_STREQ(last_error().key, expected.key);
  }
  EXPECT_EQ(diagnosis_of(read_file("Dev_Rfc.Trc")), expected.trace);
  RfcClose(handle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Outcomes,
    ::testing::Values(
        Outcome{"OK4", 0, "", "", ""},
        Outcome{"FAIL", 1, "", "RFC_ERROR_SYSTEM_FAILURE", "Update task terminated"},
        Outcome{"EXC", 2, "USER_LOCKED", "RFC_ERROR_EXCEPTION",
                "exception USER_LOCKED raised by RFC_CALL_TRANSACTION_USING"},
        Outcome{"EXC0", 2, "", "RFC_ERROR_EXCEPTION",
                "exception without text raised by RFC_CALL_TRANSACTION_USING"},
        Outcome{"SYS", 3, "SYSTEM_FAILURE: dump in SAPLSBDC", "RFC_ERROR_SYSTEM_FAILURE",
                "system exception SYSTEM_FAILURE: dump in SAPLSBDC in RFC_CALL_TRANSACTION_USING"},
        Outcome{"RC7", 7, "", "RFC_ERROR_UNKNOWN",
                "return code 7 from RFC_CALL_TRANSACTION_USING"},
        // A code the system has no outcome for takes the default: success.
        Outcome{"", 0, "", "", ""}),
    [](const ::testing::TestParamInfo<Outcome>& param) {
      return *param.param.transaction ? std::string(param.param.transaction) : "unlisted";
    });

TEST_F(RemoteCall, SuccessDeliversSubrcAndTheMessagesInTheirFields) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  const CallResult result = call(handle, "ok4");
  ASSERT_EQ(result.code, RFC_OK);
  EXPECT_EQ(result.subrc, 4);
  ASSERT_EQ(result.messages.size(), 2u);
  // BDCMSGCOLL: TCODE 0/20, DYNAME 20/40, DYNUMB 60/4, MSGTYP 64/1, MSGSPRA 65/1, MSGID 66/20,
  // MSGNR 86/3, MSGV1 89/100, MSGV2 189/100, ...
  const std::string& first = result.messages[0];
  EXPECT_EQ(first.substr(0, 20), "ok4                 ");  // the code as it was sent
  EXPECT_EQ(first.substr(20, 44), std::string(44, ' '));
  EXPECT_EQ(first.substr(64, 2), "EE");  // type E, logon language E
  EXPECT_EQ(first.substr(66, 20), "SU                  ");
  EXPECT_EQ(first.substr(86, 3), "001");
  EXPECT_EQ(first.substr(89, 100), "ALICE" + std::string(95, ' '));
  EXPECT_EQ(first.substr(189, 100), "is locked" + std::string(91, ' '));
  EXPECT_EQ(first.substr(289), std::string(625 - 289, ' '));
  EXPECT_EQ(result.messages[1].substr(64, 25), "SE00                  344");
}

TEST_F(RemoteCall, BatchInputLinesTravelBothWays) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  std::string line(309, ' ');
  line.replace(0, 8, "SAPMSYST");
  std::string other(309, 'x');
  const CallResult result = call(handle, "OK4", {line, other});
  ASSERT_EQ(result.code, RFC_OK);
  EXPECT_EQ(result.batch, (std::vector<std::string>{line, other}));
}

struct Break {
  const char* transaction;
  const char* key;
  const char* trace_start;
};

class BrokenConnection : public SimTest, public ::testing::WithParamInterface<Break> {};

std::vector<std::string> handler_calls;
RfcErrorInfo error_in_handler;

// Does what the sensor's error report does before it ends the process: reads the last error
// and closes every connection, from inside the library's call.
void sensor_like_handler(const char* operation) {
  handler_calls.emplace_back(operation);
  error_in_handler = RfcErrorInfo{};
  RfcLastError(&error_in_handler);
  RfcClose(0);
}

TEST_P(BrokenConnection, CallsTheHandlerWithTheOperationWithinTheTimeout) {
  const Break& c = GetParam();
  handler_calls.clear();
  RfcEnvironmentRecord environment{sensor_like_handler, nullptr};
  RfcEnvironment(&environment);
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  CallResult result;
  const long long ms = elapsed_ms([&] { result = call(handle, c.transaction); });
  EXPECT_LT(ms, kCallTimeoutMs + 1000);
  EXPECT_EQ(result.code, RFC_FAILURE);  // the handler returned: the call fails
  EXPECT_EQ(handler_calls, std::vector<std::string>{"RfcReceive"});
  EXPECT_STREQ(error_in_handler.key, c.key);
  const std::string trace = diagnosis_of(read_file("Dev_Rfc.Trc"));
  EXPECT_EQ(trace.rfind(c.trace_start, 0), 0u) << trace;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenConnection,
    ::testing::Values(
        Break{"DROP", "RFC_ERROR_COMMUNICATION",
              "connection closed during RFC_CALL_TRANSACTION_USING by partner 127.0.0.1:"},
        Break{"MUTE", "RFC_ERROR_TIMEOUT", "no answer to RFC_CALL_TRANSACTION_USING within "}),
    [](const ::testing::TestParamInfo<Break>& param) { return std::string(param.param.transaction); });

TEST_F(RemoteCall, WithoutAHandlerABrokenConnectionMakesTheCallsFail) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(call(handle, "DROP").code, RFC_FAILURE);
  EXPECT_STREQ(last_error().status, "CONNECTION CLOSED");
  // The next call on the same handle fails at once, and the close does not wait.
  EXPECT_EQ(call(handle, "OK4").code, RFC_FAILURE);
  EXPECT_STREQ(last_error().status, "CONNECTION BROKEN");
  EXPECT_LT(elapsed_ms([&] { RfcClose(handle); }), 100);
}

TEST_F(RemoteCall, ACallOnABrokenConnectionCallsTheHandlerWithRfcCall) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(call(handle, "DROP").code, RFC_FAILURE);  // no handler yet
  handler_calls.clear();
  RfcEnvironmentRecord environment{sensor_like_handler, nullptr};
  RfcEnvironment(&environment);
  EXPECT_EQ(call(handle, "OK4").code, RFC_FAILURE);
  EXPECT_EQ(handler_calls, std::vector<std::string>{"RfcCall"});
  EXPECT_STREQ(error_in_handler.status, "CONNECTION BROKEN");
}

TEST_F(RemoteCall, ASilentSystemIsNotWaitedForAgainAtTheClose) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(call(handle, "MUTE").code, RFC_FAILURE);
  EXPECT_LT(elapsed_ms([&] { RfcClose(handle); }), 100);
}

TEST_F(RemoteCall, AnUnknownFunctionRaisesASystemException) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  RfcParameter none[] = {{nullptr, 0, 0, 0, nullptr}};
  RfcTable no_tables[] = {{nullptr, 0, 0, nullptr}};
  ASSERT_EQ(RfcCall(handle, "Z_NOT_THERE", none, no_tables), RFC_OK);
  char* exception = nullptr;
  EXPECT_EQ(RfcReceive(handle, none, no_tables, &exception), RFC_SYS_EXCEPTION);
  ASSERT_NE(exception, nullptr);
  EXPECT_STREQ(exception, "FU_NOT_FOUND");
}

TEST_F(RemoteCall, MisuseIsRefusedWithoutTouchingTheConnection) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  RfcParameter none[] = {{nullptr, 0, 0, 0, nullptr}};
  char* exception = nullptr;
  EXPECT_EQ(RfcReceive(handle, none, nullptr, &exception), RFC_FAILURE);
  EXPECT_STREQ(last_error().message, "no call to receive");
  RfcTable stray[] = {{"BT_DATA", 7, 0, reinterpret_cast<ItHandle>(&exception)},
                      {nullptr, 0, 0, nullptr}};
  EXPECT_EQ(RfcCall(handle, "RFC_PING", none, stray), RFC_FAILURE);
  EXPECT_STREQ(last_error().message, "table BT_DATA is no open internal table");
  RfcParameter bad_int[] = {{"SUBRC", 5, RFC_TYPE_INT, 2, &exception}, {nullptr, 0, 0, 0, nullptr}};
  EXPECT_EQ(RfcCall(handle, "RFC_PING", bad_int, nullptr), RFC_FAILURE);
  // None of this was a failure of the connection: no trace, and it still works.
  EXPECT_EQ(read_file("Dev_Rfc.Trc"), "");
  EXPECT_EQ(call(handle, "OK4").code, RFC_OK);
}

}  // namespace
}  // namespace rfclib_test
