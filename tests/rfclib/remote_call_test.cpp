// RfcCall and RfcReceive against the outcomes a simulated system can give.
#include "support/sim_fixture.h"

namespace rfclib_test {
namespace {

using RemoteCall = SimTest;

// gtest builds a new fixture for each Outcome, so no connection of one row carries over to the
// next through the fixture object.
class Outcomes : public SimTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(Outcomes, ReturnCodeExceptionTextLastErrorAndTrace) { expect_outcome(GetParam()); }

// After the transaction code, a row reads in the order of the test's name: return code, exception
// text, key of the last error, text of the diagnosis. RC7 shows that a code outside 0 to 3 is
// handed on unchanged and gets the key RFC_ERROR_UNKNOWN. gtest takes no empty test name, so
// outcome_name must give the last row, which has no code, a name of its own.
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
        // An ABAP message ends the call as a system exception with the message's text.
        Outcome{"MSG", 3, "Not authorized for MSG", "RFC_ERROR_SYSTEM_FAILURE",
                "system exception Not authorized for MSG in RFC_CALL_TRANSACTION_USING"},
        Outcome{"RC7", 7, "", "RFC_ERROR_UNKNOWN",
                "return code 7 from RFC_CALL_TRANSACTION_USING"},
        // A code the system has no outcome for takes the default: success.
        Outcome{"", 0, "", "", ""}),
    outcome_name);

// The code goes out in small letters here and in capitals in other tests; both must reach the same
// outcome of the simulated system.
TEST_F(RemoteCall, SuccessDeliversSubrcAndTheMessagesInTheirFields) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  const CallResult result = call(handle, "ok4");
  ASSERT_EQ(result.code, RFC_OK);
  expect_ok4_answer(result);
}

TEST_F(RemoteCall, BatchInputLinesTravelBothWays) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  // 309 characters fill a line of BT_DATA; a table with lines of 308 is refused as too short in
  // the misuse cases. This line ends in 301 blanks, so a transfer that trims blanks would show.
  // The other has no blank up to its last character, so a cut at the end would show.
  std::string line(309, ' ');
  line.replace(0, 8, "SAPMSYST");
  std::string other(309, 'x');
  const CallResult result = call(handle, "OK4", {line, other});
  ASSERT_EQ(result.code, RFC_OK);
  // Comparing the whole vectors checks the number and the order of the lines too.
  EXPECT_EQ(result.batch, (std::vector<std::string>{line, other}));
}

// One way for the connection to break: the transaction that brings it about and what must be
// reported of it.
struct Break {
  const char* transaction;
  const char* key;
  // Just the start is fixed: the partner's port follows in one row and the time waited in the
  // other, and both may differ from run to run.
  const char* trace_start;
};

class BrokenConnection : public SimTest, public ::testing::WithParamInterface<Break> {};

TEST_P(BrokenConnection, CallsTheHandlerWithTheOperationWithinTheTimeout) {
  const Break& c = GetParam();
  // The list outlives a single call, so it is emptied first: the comparison below expects exactly
  // one entry.
  handler_calls().clear();
  RfcEnvironmentRecord environment{sensor_like_handler, nullptr};
  RfcEnvironment(&environment);
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  CallResult result;
  const long long ms = elapsed_ms([&] { result = call(handle, c.transaction); });
  // MUTE uses up the whole call timeout; the 1000 ms on top are slack for the rest of the call.
  EXPECT_LT(ms, kCallTimeoutMs + 1000);
  EXPECT_EQ(result.code, RFC_FAILURE);  // the handler returned: the call fails
  // The operation is RfcReceive, not RfcCall: the request still went out, and the break showed
  // while its answer was awaited. One entry also means that a failure is reported once.
  EXPECT_EQ(handler_calls(), std::vector<std::string>{"RfcReceive"});
  EXPECT_STREQ(error_in_handler().key, c.key);
  const std::string trace = diagnosis_of(read_file("Dev_Rfc.Trc"));
  // rfind with position 0 can match at the very start and nowhere else, so this is a test for a
  // prefix.
  EXPECT_EQ(trace.rfind(c.trace_start, 0), 0u) << trace;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenConnection,
    ::testing::Values(
        Break{"DROP", "RFC_ERROR_COMMUNICATION",
              "connection closed during RFC_CALL_TRANSACTION_USING by partner 127.0.0.1:"},
        Break{"MUTE", "RFC_ERROR_TIMEOUT", "no answer to RFC_CALL_TRANSACTION_USING within "}),
    [](const ::testing::TestParamInfo<Break>& param) { return std::string(param.param.transaction); });

// The status tells the two failures apart: CONNECTION CLOSED for the call during which the partner
// went away, CONNECTION BROKEN for a later one on a handle already known to be dead.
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

// Whatever a receive fails of, the exception text it hands out is an empty one, never an
// unset pointer (found by the library's fuzz target against a hostile server).
TEST_F(RemoteCall, AFailedReceiveStillHandsOutAnEmptyExceptionText) {
  // Starting from null proves that RfcReceive itself sets the pointer. 12345 is a handle this test
  // never opened, so the first receive fails before any connection is involved.
  char* exception = nullptr;
  EXPECT_EQ(RfcReceive(12345, nullptr, nullptr, &exception), RFC_FAILURE);
  ASSERT_NE(exception, nullptr);
  EXPECT_STREQ(exception, "");
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(call(handle, "DROP").code, RFC_FAILURE);
  // Set back to null, as the pointer left by the first receive would otherwise satisfy the check
  // below.
  exception = nullptr;
  EXPECT_EQ(RfcReceive(handle, nullptr, nullptr, &exception), RFC_FAILURE);
  ASSERT_NE(exception, nullptr);
  EXPECT_STREQ(exception, "");
}

TEST_F(RemoteCall, ACallOnABrokenConnectionCallsTheHandlerWithRfcCall) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(call(handle, "DROP").code, RFC_FAILURE);  // no handler yet
  handler_calls().clear();
  // Installed after the connection was opened and broken: the handler in force at the time of the
  // failure counts, not the one at the open.
  RfcEnvironmentRecord environment{sensor_like_handler, nullptr};
  RfcEnvironment(&environment);
  EXPECT_EQ(call(handle, "OK4").code, RFC_FAILURE);
  // The handle is already known to be broken, so the failure comes up in RfcCall and no receive is
  // tried. This is the counterpart to the RfcReceive that BrokenConnection expects.
  EXPECT_EQ(handler_calls(), std::vector<std::string>{"RfcCall"});
  EXPECT_STREQ(error_in_handler().status, "CONNECTION BROKEN");
}

TEST_F(RemoteCall, ASilentSystemIsNotWaitedForAgainAtTheClose) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(call(handle, "MUTE").code, RFC_FAILURE);
  // The unanswered call has already used up its timeout. Another wait for the same partner at the
  // close would make the caller pay twice.
  EXPECT_LT(elapsed_ms([&] { RfcClose(handle); }), 100);
}

TEST_F(RemoteCall, AnUnknownFunctionRaisesASystemException) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u);
  // Both lists end with an entry whose name is null, so these two are empty lists.
  RfcParameter none[] = {{nullptr, 0, 0, 0, nullptr}};
  RfcTable no_tables[] = {{nullptr, 0, 0, nullptr}};
  // The call succeeds although the function does not exist: the system's verdict comes with the
  // answer, and so from RfcReceive.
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
  // A pointer that is not null and yet was never returned by ItCreate, so a check for null alone
  // would let it through.
  RfcTable stray[] = {{"BT_DATA", 7, 0, reinterpret_cast<ItHandle>(&exception)},
                      {nullptr, 0, 0, nullptr}};
  EXPECT_EQ(RfcCall(handle, "RFC_PING", none, stray), RFC_FAILURE);
  EXPECT_STREQ(last_error().message, "table BT_DATA is no open internal table");
  // The length of 2 does not fit RFC_TYPE_INT, which takes 4 bytes.
  RfcParameter bad_int[] = {{"SUBRC", 5, RFC_TYPE_INT, 2, &exception}, {nullptr, 0, 0, 0, nullptr}};
  EXPECT_EQ(RfcCall(handle, "RFC_PING", bad_int, nullptr), RFC_FAILURE);
  // None of this was a failure of the connection: no trace, and it still works.
  EXPECT_EQ(read_file("Dev_Rfc.Trc"), "");
  EXPECT_EQ(call(handle, "OK4").code, RFC_OK);
}

// Misuse of RfcCall and RfcReceive that both backends refuse alike: the same words, no
// trace, and the connection as it was (a refused receive leaves its call to be received).
struct Misuse {
  // Becomes the test's name in gtest, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // Makes the misused call on an open connection; its return code.
  int (*misuse)(RfcHandle handle, TransactionLists& lists);
  const char* message;
  // True where an RfcCall went through before the refusal, so that its answer must still be
  // fetched before the next call.
  bool call_left_pending;
};

int call_with(RfcHandle handle, TransactionLists& lists) {
  return RfcCall(handle, kFunction, lists.exporting, lists.tables);
}

// The exception text is not asked for: null is a valid argument here, also for a receive that
// succeeds.
int receive_with(RfcHandle handle, TransactionLists& lists) {
  return RfcReceive(handle, lists.importing, lists.tables, nullptr);
}

// The receive of a call that went (the call does not look at the importing list).
int call_and_receive_with(RfcHandle handle, TransactionLists& lists) {
  // -1 is not RFC_FAILURE, so a call that unexpectedly does not go fails the test instead of
  // passing for the refusal awaited from the receive.
  return call_with(handle, lists) == RFC_OK ? receive_with(handle, lists) : -1;
}

// The lambdas capture nothing, as they must convert to the plain function pointer in Misuse. Each
// spoils lists made for it alone, so most need not repair them. The messages show the positions:
// exporting 0 is MODE and 1 is TCODE, importing 0 is SUBRC, tables 0 is BT_DATA and 1 is L_ERRORS.
const Misuse kMisuse[] = {
    {"UnknownHandle",
     [](RfcHandle handle, TransactionLists& lists) { return call_with(handle + 100, lists); },
     "no open connection with this handle", false},
    {"NoFunction",
     [](RfcHandle handle, TransactionLists& lists) {
       return RfcCall(handle, "", lists.exporting, lists.tables);
     },
     "no function named", false},
    {"SecondCallBeforeTheReceive",
     [](RfcHandle handle, TransactionLists& lists) {
       return call_with(handle, lists) == RFC_OK ? call_with(handle, lists) : -1;
     },
     "the call before still waits for RfcReceive", true},
    {"NothingToReceive", receive_with, "no call to receive", false},
    {"ValueWithoutPlace",
     [](RfcHandle handle, TransactionLists& lists) {
       lists.exporting[1].value = nullptr;
       return call_with(handle, lists);
     },
     "parameter TCODE has no value", false},
    {"ValueWithoutLength",
     [](RfcHandle handle, TransactionLists& lists) {
       // The pointer stays valid: a length of 0 alone already counts as no value.
       lists.exporting[0].length = 0;
       return call_with(handle, lists);
     },
     "parameter MODE has no value", false},
    {"ExportingListWithoutEnd",
     [](RfcHandle handle, TransactionLists& lists) {
       // 10001 entries and none with a null name. The library must give up at a limit of its own
       // within them, since reading on would leave the vector.
       std::vector<RfcParameter> endless(10001, lists.exporting[0]);
       return RfcCall(handle, kFunction, endless.data(), lists.tables);
     },
     "the exporting list has no end", false},
    {"ImportingOfAnUnknownType",
     [](RfcHandle handle, TransactionLists& lists) {
       lists.importing[0].type = 99;
       return call_and_receive_with(handle, lists);
     },
     "parameter SUBRC has the unknown type 99", true},
    {"ShortInteger",
     [](RfcHandle handle, TransactionLists& lists) {
       lists.importing[0].length = 2;
       return call_and_receive_with(handle, lists);
     },
     "integer parameter SUBRC must be 4 bytes", true},
    {"TableThatIsNoOpenTable",
     [](RfcHandle handle, TransactionLists& lists) {
       lists.tables[1].table = reinterpret_cast<ItHandle>(&lists);
       return call_with(handle, lists);
     },
     "table L_ERRORS is no open internal table", false},
    {"StructureNotInstalled",
     [](RfcHandle handle, TransactionLists& lists) {
       lists.tables[0].line_type = 99999;
       return call_with(handle, lists);
     },
     "table BT_DATA names no installed line structure", false},
    {"LinesShorterThanTheirStructure",
     [](RfcHandle handle, TransactionLists& lists) {
       // One byte less than the 309 of a full line.
       ItHandle short_lines = ItCreate("BT_DATA", 308, 0, 0);
       lists.tables[0].table = short_lines;
       const int code = call_with(handle, lists);
       ItDelete(short_lines);
       // The deleted table's handle must not stay in the lists, which are still in use after this
       // function returns.
       lists.tables[0].table = lists.batch;
       return code;
     },
     "the lines of table BT_DATA are shorter than BDCDATA", false},
};

std::string misuse_name(const ::testing::TestParamInfo<Misuse>& param) { return param.param.name; }

// The same cases on a connection of either backend.
template <typename Backend>
class MisuseOf : public Backend, public ::testing::WithParamInterface<Misuse> {
 protected:
  // Backend is a template parameter, so its members are found only through this-> or a qualified
  // name.
  void expect_refused_alike() {
    const Misuse& c = GetParam();
    const RfcHandle handle = this->open("PRD");
    ASSERT_NE(handle, 0u);
    {
      // The block ends the life of the misused lists before the checks, so a call left pending is
      // received into lists other than those it was made with.
      TransactionLists lists("OK4");
      EXPECT_EQ(c.misuse(handle, lists), RFC_FAILURE);
    }
    // Read before the next library call can replace it.
    const RfcErrorInfo error = this->last_error();
    EXPECT_STREQ(error.key, "RFC_ERROR_PROGRAM");
    EXPECT_STREQ(error.status, "INVALID CALL");
    EXPECT_STREQ(error.message, c.message);
    EXPECT_EQ(this->read_file("Dev_Rfc.Trc"), "");
    if (c.call_left_pending) {
      // The refused receive must not have consumed the answer: a second one with sound lists still
      // gets it, with the 4 of OK4 in subrc.
      TransactionLists fresh("OK4");
      EXPECT_EQ(receive_with(handle, fresh), RFC_OK) << this->last_error().message;
      EXPECT_EQ(fresh.subrc, 4);
    }
    // A full round trip on the same handle proves that the refusal left nothing behind.
    SimTest::expect_ok4_answer(this->call(handle, "ok4"));
  }
};
using SimulatorMisuse = MisuseOf<SimTest>;
using NwRfcMisuse = MisuseOf<NwRfcTest>;

TEST_P(SimulatorMisuse, IsRefusedAsByEveryBackend) { expect_refused_alike(); }
TEST_P(NwRfcMisuse, IsRefusedAsByEveryBackend) { expect_refused_alike(); }

// Both backends run the same table, so a message reworded in one of them must be reworded in the
// other as well.
INSTANTIATE_TEST_SUITE_P(Cases, SimulatorMisuse, ::testing::ValuesIn(kMisuse), misuse_name);
INSTANTIATE_TEST_SUITE_P(Cases, NwRfcMisuse, ::testing::ValuesIn(kMisuse), misuse_name);

}  // namespace
}  // namespace rfclib_test
