// Opening and closing connections to a simulated system: logon, routing, timeouts, RfcClose.
#include <filesystem>
#include <thread>

#include "support/sim_fixture.h"
#include "support/special_files.h"
#include "support/windows_saved.h"

namespace rfclib_test {
namespace {

using Connection = SimTest;

// The blanks are the padding of fixed-width fields: "monitor" has 7 characters and 5 blanks,
// "Secret-1" has 8 and 2. The lower-case user is accepted as well, while the password's case
// counts, as the refusals below show.
TEST_F(Connection, LogsOnWithThePaddingOfUserAndPasswordStripped) {
  // The sensor pads the user to 12 and the password to 10 characters with blanks.
  const RfcHandle handle = open("PRD", "monitor     ", "Secret-1  ");
  ASSERT_NE(handle, 0u) << last_error().message;
  EXPECT_EQ(call(handle, "OK4").code, RFC_OK);
  RfcClose(handle);
}

// Only padding at the end may be stripped. A password cut at its first blank would be sent as
// "Pass" and the logon refused.
TEST_F(Connection, APasswordWithBlanksInsideTravelsWhole) {
  EXPECT_NE(open("PRD", "SECOND", "Pass word with blanks"), 0u) << last_error().message;
}

// One refused logon: what is sent, and the exact text expected both in the last error and as the
// diagnosis read from the trace.
struct Refusal {
  const char* client;
  const char* user;
  const char* password;
  const char* message;
};

class RefusedLogon : public SimTest, public ::testing::WithParamInterface<Refusal> {};

// Each case changes one thing against a logon that works (client 100, MONITOR, Secret-1), so the
// refusal can have no other cause. The expected internal status is put together at run time
// because the simulated system's port is not fixed.
TEST_P(RefusedLogon, OpenReturnsZeroAndTheErrorSaysWhy) {
  const Refusal& refusal = GetParam();
  EXPECT_EQ(open("PRD", refusal.user, refusal.password, refusal.client), 0u);
  const RfcErrorInfo error = last_error();
  EXPECT_STREQ(error.key, "RFC_ERROR_LOGON_FAILURE");
  EXPECT_STREQ(error.status, "LOGON REFUSED");
  EXPECT_STREQ(error.message, refusal.message);
  // The operation, the partner and whom the logon was for, as the NwRfc backend names them.
  EXPECT_EQ(std::string(error.internal_status), "RfcOpen partner 127.0.0.1:" +
                                                    std::to_string(port("PRD")) + " client " +
                                                    refusal.client + " user " + refusal.user);
  const std::string trace = read_file("Dev_Rfc.Trc");
  EXPECT_EQ(diagnosis_of(trace), refusal.message);
  // The password appears nowhere: not in the trace, not in the last error.
  EXPECT_EQ(trace.find("Secret"), std::string::npos);
  // All four texts of the error are searched, since a password could slip into the internal
  // status, which names the user, as easily as into the message.
  for (const char* text : {error.key, error.status, error.message, error.internal_status})
    EXPECT_EQ(std::string(text).find("Secret"), std::string::npos) << text;
}

// The names are matched to the cases by position alone: a case added or moved below needs its name
// at the same place here, and a case beyond the fourth would read past the end of the array.
std::string refusal_name(const ::testing::TestParamInfo<Refusal>& param) {
  static const char* const names[] = {"PasswordCase", "PasswordShort", "UnknownUser",
                                      "UnknownClient"};
  return names[param.index];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedLogon,
    ::testing::Values(
        Refusal{"100", "MONITOR", "secret-1", "Name or password is incorrect (repeat logon)"},
        Refusal{"100", "MONITOR", "Secret-", "Name or password is incorrect (repeat logon)"},
        Refusal{"100", "NOBODY", "Secret-1", "Name or password is incorrect (repeat logon)"},
        Refusal{"200", "MONITOR", "Secret-1", "Client 200 is not available in this system"}),
    refusal_name);

// Whoever looks for the trace and finds none learns why from the last error.
TEST_F(Connection, WhenNoTraceCanBeWrittenTheLastErrorSaysSo) {
  // A directory under the trace file's name keeps the library from opening a file there, whatever
  // rights the test runs with.
  std::filesystem::create_directory("Dev_Rfc.Trc");
  EXPECT_EQ(open("PRD", "MONITOR", "wrong"), 0u);
  EXPECT_STREQ(last_error().message,
               "Name or password is incorrect (repeat logon) (Dev_Rfc.Trc cannot be written in "
               "the working directory)");
  // The failed attempt must leave what it found in place, neither removing nor replacing it.
  EXPECT_TRUE(std::filesystem::is_directory("Dev_Rfc.Trc"));
}

TEST_F(Connection, AnUnreachablePortFailsTheOpenAtOnce) {
  const std::string service = std::to_string(unused_port());
  // The route is the gateway pair at the end of the record; the host name in front stays null. The
  // record holds bare pointers, so the service string must outlive the call.
  RfcHostRecord host{nullptr, 0, "127.0.0.1", service.c_str()};
  RfcOpenOptions options{"PRD", 0, &host, "100", "MONITOR", kPassword, "E", 0};
  // Starting at 1 shows that the 0 checked below came from RfcOpen and is not left over from the
  // initialisation.
  RfcHandle handle = 1;
  // The open has to end on the refusal of the port itself; waiting out the connect timeout would
  // end in a failure too, but exceed this bound.
  EXPECT_LT(elapsed_ms([&] { handle = RfcOpen(&options); }), kConnectTimeoutMs);
  EXPECT_EQ(handle, 0u);
  const RfcErrorInfo error = last_error();
  EXPECT_STREQ(error.key, "RFC_ERROR_COMMUNICATION");
  const std::string partner = "127.0.0.1:" + service;
  // The reason first: a reader that cuts the message keeps it.
  const std::string message = error.message;
  const std::string end = ": partner " + partner + " not reached";
  // The reason comes from the system and differs by platform, so it is only required to be there.
  // This check must also stop the test: with a shorter message the subtraction below would wrap
  // around and substr would throw.
  ASSERT_GT(message.size(), end.size()) << message;
  EXPECT_EQ(message.substr(message.size() - end.size()), end) << message;
  EXPECT_EQ(std::string(error.internal_status), "RfcOpen partner " + partner);
}

// A host of 60 characters: with the partner first, the 83 characters of the trace line
// that the sensor's diagnosis reads would end before the resolver's reason.
TEST_F(Connection, AnUnknownHostsReasonSurvivesTheTracesCut) {
  // 52 letters and the 8 characters of ".invalid" make the 60. The top-level domain .invalid is
  // reserved and does not resolve, so the failure comes from the name lookup.
  const std::string host = std::string(52, 'h') + ".invalid";
  RfcHostRecord record{host.c_str(), 0, nullptr, nullptr};
  RfcOpenOptions options{"PRD", 0, &record, "100", "MONITOR", kPassword, "E", 0};
  EXPECT_EQ(RfcOpen(&options), 0u);
  const std::string diagnosis = diagnosis_of(read_file("Dev_Rfc.Trc"));
  // Only the first 10 characters of the host are looked for, because the cut may fall anywhere
  // after them.
  const std::size_t partner = diagnosis.find(": partner " + host.substr(0, 10));
  ASSERT_NE(partner, std::string::npos) << diagnosis;
  EXPECT_GT(partner, 0u) << "no reason before the partner: " << diagnosis;
  // The closing dots show that the text really was cut; without a cut this test would prove
  // nothing about the order. The partner found above guarantees at least 20 characters, so the
  // subtraction cannot wrap.
  EXPECT_EQ(diagnosis.substr(diagnosis.size() - 3), "...") << diagnosis;
}

TEST_F(Connection, TheR2GatewayRecordRoutesThroughTheGateway) {
  const std::string service = std::to_string(port("PRD"));
  RfcGatewayRecord gateway{"127.0.0.1", service.c_str()};
  // The second field tells which record the pointer leads to: 1 goes with a gateway record here, 0
  // with a host record in the tests above. The two must be changed together, as the pointer itself
  // carries no type.
  RfcOpenOptions options{"PRD", 1, &gateway, "100", "MONITOR", kPassword, "E", 0};
  EXPECT_NE(RfcOpen(&options), 0u) << last_error().message;
}

// With neither a host name nor a gateway there is nothing to connect to, and the message says so
// instead of reporting a failed connection.
TEST_F(Connection, OptionsWithoutAnyRouteAreRefusedClearly) {
  RfcHostRecord host{nullptr, 0, nullptr, nullptr};
  RfcOpenOptions options{"PRD", 0, &host, "100", "MONITOR", kPassword, "E", 0};
  EXPECT_EQ(RfcOpen(&options), 0u);
  EXPECT_STREQ(last_error().message, "no host name and no gateway given");
  // A null pointer in place of the options is refused with the same 0, not dereferenced.
  EXPECT_EQ(RfcOpen(nullptr), 0u);
}

// SLO accepts the connection but leaves the logon without an answer, so the call timeout has to
// end the open. The 50 ms below it allow for coarse clocks, the 1000 ms above it for a busy
// machine.
TEST_F(Connection, ALogonLeftUnansweredFailsAfterTheCallTimeout) {
  RfcHandle handle = 1;
  const long long ms = elapsed_ms([&] { handle = open("SLO"); });
  EXPECT_EQ(handle, 0u);
  EXPECT_GE(ms, kCallTimeoutMs - 50);
  EXPECT_LT(ms, kCallTimeoutMs + 1000);
  EXPECT_STREQ(last_error().key, "RFC_ERROR_TIMEOUT");
}

// SLF answers the logon but not the logoff, so the open succeeds and the wait falls into RfcClose.
// The test learns of the timeout from the last error, which a close sets like any other operation.
TEST_F(Connection, ALogoffLeftUnansweredIsGivenUpAfterTheCallTimeout) {
  const RfcHandle handle = open("SLF");
  ASSERT_NE(handle, 0u);
  const long long ms = elapsed_ms([&] { RfcClose(handle); });
  EXPECT_GE(ms, kCallTimeoutMs - 50);
  EXPECT_LT(ms, kCallTimeoutMs + 1000);
  EXPECT_STREQ(last_error().key, "RFC_ERROR_TIMEOUT");
}

// Waits (bounded) until the server serves `count` connections.
bool server_serves(const sapsim::Server& server, std::size_t count) {
  // The server's count may lag behind the client's calls, so it is polled: at most 400 sleeps of 5
  // ms, about 2 seconds, and none at all when the count is right at once.
  for (int i = 0; i < 400 && server.active_connections() != count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The count is read once more because the loop can end after its last sleep without having
  // looked again.
  return server.active_connections() == count;
}

TEST_F(Connection, CloseOfTheNullHandleClosesEveryConnection) {
  const RfcHandle first = open("PRD");
  const RfcHandle second = open("PRD");
  const RfcHandle third = open("PRD");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  ASSERT_NE(third, 0u);
  EXPECT_NE(first, second);
  // All three are seen at the server before the close; otherwise the count of 0 below could be
  // that of connections not yet noticed.
  EXPECT_TRUE(server_serves(server_, 3));
  RfcClose(0);
  EXPECT_TRUE(server_serves(server_, 0));
  // The client side has forgotten the handles too: a call with an old one fails in the library
  // with its own message.
  EXPECT_EQ(call(first, "OK4").code, RFC_FAILURE);
  EXPECT_STREQ(last_error().message, "no open connection with this handle");
  RfcClose(first);  // an unknown handle is no error
}

// The entry for QAS in front must be passed over, and so must the line that begins with an
// asterisk. PRD's ASHOST does not resolve, so the open succeeds only if the gateway given in the
// same entry is used. The lines end in CR LF, which must not become part of the values.
TEST_F(Connection, OpenExFindsTheDestinationInSapRfcIni) {
  write_file("SapRfc.ini", "* systems\r\nDEST=QAS\r\nTYPE=A\r\nASHOST=nowhere.invalid\r\n\r\n"
                           "DEST=PRD\r\nTYPE=A\r\nASHOST=nowhere.invalid\r\nSYSNR=00\r\n"
                           "GWHOST=127.0.0.1\r\nGWSERV=" + std::to_string(port("PRD")) + "\r\n");
  RfcErrorInfo info{};
  const RfcHandle handle =
      RfcOpenEx("CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD", &info);
  EXPECT_NE(handle, 0u) << last_error().message;
  EXPECT_EQ(call(handle, "OK4").code, RFC_OK);
}

// The destination is asked for as "old" and stored as "OLD": the names are compared without regard
// to case. The error record is null here, which the caller may pass when the last error is enough.
TEST_F(Connection, OpenExOfAnR2DestinationGoesThroughItsGateway) {
  write_file("SapRfc.ini", "DEST=OLD\nTYPE=2\nGWHOST=127.0.0.1\nGWSERV=" +
                               std::to_string(port("PRD")) + "\n");
  EXPECT_NE(RfcOpenEx("CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=old", nullptr), 0u)
      << last_error().message;
}

TEST_F(Connection, LoadBalancedLogonGoesToTheLeastBusyServerOfTheGroup) {
  // The system that served a connection, told by transaction WHO.
  const auto served_by = [this](RfcHandle handle) {
    // WHO reports the name of the serving system in the exception of its result. A handle of 0 is
    // kept away from the call, so that a failed open shows up as such in the comparison.
    return handle == 0 ? std::string("(no connection)") : call(handle, "WHO").exception;
  };
  // The message server of PRD listens on a port of its own, found under the name sapmsPRD; the
  // entry names no application server, so the address must come from there.
  write_file("SapRfc.ini", "DEST=LB\nTYPE=B\nMSHOST=127.0.0.1\nMSSERV=" +
                               std::to_string(port("sapmsPRD")) + "\nR3NAME=PRD\nGROUP=space\n");
  const char* connect = "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=LB";
  // This connection has to stay open while the second is opened. Closed earlier, it would leave
  // both servers equally idle, and the choice of PR2 would no longer follow from the load.
  const RfcHandle first = RfcOpenEx(connect, nullptr);
  EXPECT_EQ(served_by(first), "PRD") << last_error().message;
  // PRD serves the first connection now, PR2 nothing: the second goes to PR2.
  const RfcHandle second = RfcOpenEx(connect, nullptr);
  EXPECT_EQ(served_by(second), "PR2") << last_error().message;
  RfcClose(first);
  RfcClose(second);
}

// One failing RfcOpenEx: the file it finds, the string it is given and the exact message it must
// report.
struct MissingDestination {
  const char* ini;  // null: no SapRfc.ini at all
  const char* connect_string;
  const char* message;
};

class OpenExFailure : public SimTest, public ::testing::WithParamInterface<MissingDestination> {};

// The same message is expected in three places: the caller's error record, the last error and the
// diagnosis in the trace. A change to the wording of one therefore has to reach the others.
TEST_P(OpenExFailure, ReturnsZeroWithAClearErrorThatHoldsNoPassword) {
  const MissingDestination& c = GetParam();
  if (c.ini != nullptr) {
    // {ms} stands for the port of PRD's message server.
    std::string ini = c.ini;
    // The port is known only while the simulator runs, so the table of cases holds a placeholder
    // of 4 characters instead. Only its first occurrence is replaced, and a text without it is
    // written as it stands.
    if (const auto at = ini.find("{ms}"); at != std::string::npos)
      ini.replace(at, 4, std::to_string(port("sapmsPRD")));
    write_file("SapRfc.ini", ini);
  }
  RfcErrorInfo info{};
  EXPECT_EQ(RfcOpenEx(c.connect_string, &info), 0u);
  EXPECT_STREQ(info.message, c.message);
  EXPECT_STREQ(last_error().message, c.message);
  const std::string trace = read_file("Dev_Rfc.Trc");
  EXPECT_EQ(diagnosis_of(trace), c.message);
  EXPECT_EQ(trace.find("Secret"), std::string::npos);
}

// As with the refusals above, names and cases belong together by position: 14 of each, in the same
// order.
std::string open_ex_failure_name(const ::testing::TestParamInfo<MissingDestination>& param) {
  static const char* const names[] = {"NoSapRfcIni",        "UnknownDestination",
                                      "RegisteredServer",   "NoDest",
                                      "TextBeforeFields",   "UnknownLogonGroup",
                                      "OtherSystemsServer", "ServiceNameForServer",
                                      "NoMessageServer",    "NoSystemId",
                                      "Snc",                "SapRouter",
                                      "SapRouterPasswords", "SapRouterWithoutHop"};
  return names[param.index];
}

// Each message comes from the first thing that stops the open. Text in front of CLIENT= is
// reported without being repeated, as it may be the password, which that case puts there. A
// SAProuter route is shortened to its first hop: /H/r/S/3298/H/ gives r:3298, a hop without /S/ is
// shown with port 3299, and a route that names no host gives no hop at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenExFailure,
    ::testing::Values(
        MissingDestination{nullptr, "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD",
                           "SapRfc.ini not found in the working directory"},
        MissingDestination{"DEST=QAS\nASHOST=localhost\n",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD",
                           "destination PRD not found in SapRfc.ini"},
        MissingDestination{"DEST=PRD\nTYPE=R\nGWHOST=gw\n",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD",
                           "destination PRD has TYPE=R, which this library cannot open"},
        MissingDestination{"DEST=PRD\nASHOST=localhost\n",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D",
                           "the connect string names no destination (DEST=)"},
        MissingDestination{"DEST=PRD\nASHOST=localhost\n",
                           "Secret-1 CLIENT=100 DEST=PRD",
                           "the connect string does not begin with CLIENT="},
        MissingDestination{"DEST=LB\nTYPE=B\nMSHOST=127.0.0.1\nMSSERV={ms}\nR3NAME=PRD\nGROUP=NIGHT",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=LB",
                           "logon group NIGHT of system PRD not found"},
        MissingDestination{"DEST=LB\nTYPE=B\nMSHOST=127.0.0.1\nMSSERV={ms}\nR3NAME=QAS\n",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=LB",
                           "the message server of PRD knows no system QAS"},
        MissingDestination{"DEST=LB\nTYPE=B\nMSHOST=127.0.0.1\nMSSERV=sapmsPRD\nR3NAME=PRD\n",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=LB",
                           "message server service sapmsPRD is not a port number"},
        MissingDestination{"DEST=LB\nTYPE=B\nMSSERV=3600\nR3NAME=PRD\n",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=LB",
                           "no message server host (MSHOST) given"},
        MissingDestination{"DEST=LB\nTYPE=B\nMSHOST=127.0.0.1\nMSSERV={ms}\nGROUP=SPACE\n",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=LB",
                           "no system ID (R3NAME or SYSID) given"},
        MissingDestination{"DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSNC_MODE=1\nSNC_PARTNERNAME=p:CN=PRD\n",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD",
                           "the simulator backend cannot open SNC connections (SNC_MODE=1)"},
        MissingDestination{"DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSAPROUTER=/H/r/S/3298/H/\n",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD",
                           "the simulator backend cannot open SAProuter connections "
                           "(SAPROUTER via r:3298)"},
        // A route's password is named nowhere: the refusal names its first hop alone.
        MissingDestination{"DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\n"
                           "SAACARFZJ=/T/l/L/Ryeyv-Foeaur/L/lk/Q/7434/E/Lze-Qzesua/W/\n",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD",
                           "the simulator backend cannot open SAProuter connections "
                           "(SAPROUTER via r:3299)"},
        MissingDestination{"DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSAPROUTER=/W/Route-Secret\n",
                           "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD",
                           "the simulator backend cannot open SAProuter connections "
                           "(SAPROUTER)"}),
    open_ex_failure_name);

// Checks that share a working directory each copy their own per-destination file into
// SapRfc.ini just before they open; the open finds its entry in that file first, so what
// another check wrote into SapRfc.ini meanwhile does not lead it astray.
enum class SavedAsUtf16 { Neither, OwnFile, SapRfcIni };

// One search for a destination: the contents of the two files, either of which may be absent, and
// the outcome.
struct LookupCase {
  const char* name;
  const char* own_file;  // SapRfc.PRD (or the file the destination names); null: none
  const char* ini;       // SapRfc.ini; null: none
  const char* destination;
  const char* failure;   // null: the open reaches PRD
  // The default lets the cases with plain files leave this field out.
  SavedAsUtf16 utf16 = SavedAsUtf16::Neither;  // the file written in UTF-16, as Notepad does
};

class OpenExLookup : public SimTest, public ::testing::WithParamInterface<LookupCase> {
 protected:
  // "GOOD" stands for the gateway service of PRD.
  std::string with_port(const char* text) const {
    // The text is copied first, since the cases are shared constants and the port changes with the
    // fixture. Only the first "GOOD" is replaced.
    std::string result = text;
    const std::size_t at = result.find("GOOD");
    if (at != std::string::npos) result.replace(at, 4, std::to_string(port("PRD")));
    return result;
  }
};

// A successful case is also asked to run a transaction, so a handle that leads nowhere does not
// pass for a connection.
TEST_P(OpenExLookup, TakesTheEntryOfTheDestinationsOwnFileFirst) {
  const LookupCase& c = GetParam();
  const std::string own_name = std::string("SapRfc.") + c.destination;
  // The port is put in before the conversion: once the text is UTF-16, the placeholder could no
  // longer be found as four adjacent bytes.
  const auto saved = [&](const char* text, SavedAsUtf16 which) {
    return c.utf16 == which ? kvtest::in_utf16(with_port(text)) : with_port(text);
  };
  if (c.own_file != nullptr) {
    // For the destination X/PRD the own name is SapRfc.X/PRD, so a directory SapRfc.X is made and
    // a valid entry put there. Only then does the refusal prove that the file was not read, and
    // not merely that it was missing. For a plain name the parent is the working directory, and
    // nothing is made.
    std::filesystem::create_directories((directory_ / own_name).parent_path());
    write_file(own_name, saved(c.own_file, SavedAsUtf16::OwnFile));
  }
  if (c.ini != nullptr) write_file("SapRfc.ini", saved(c.ini, SavedAsUtf16::SapRfcIni));
  const std::string connect =
      std::string("CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=") + c.destination;
  const RfcHandle handle = RfcOpenEx(connect.c_str(), nullptr);
  if (c.failure == nullptr) {
    EXPECT_NE(handle, 0u) << last_error().message;
    EXPECT_EQ(call(handle, "OK4").code, RFC_OK);
  } else {
    EXPECT_EQ(handle, 0u);
    EXPECT_STREQ(last_error().message, c.failure);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenExLookup,
    ::testing::Values(
        LookupCase{"OwnFileWhileSapRfcIniHoldsAnotherChecksCopy",
                   "DEST=PRD\nGWHOST=127.0.0.1\nGWSERV=GOOD\n",
                   "DEST=QAS\nGWHOST=127.0.0.1\nGWSERV=1\n", "PRD", nullptr},
        LookupCase{"OwnFileBeforeAnEntryOfTheSameNameInSapRfcIni",
                   "DEST=PRD\nGWHOST=127.0.0.1\nGWSERV=GOOD\n",
                   "DEST=PRD\nASHOST=nowhere.invalid\n", "PRD", nullptr},
        LookupCase{"SapRfcIniWhenTheOwnFileLacksTheEntry", "DEST=QAS\nASHOST=nowhere.invalid\n",
                   "DEST=PRD\nGWHOST=127.0.0.1\nGWSERV=GOOD\n", "PRD", nullptr},
        LookupCase{"SapRfcIniAloneWithoutAnOwnFile", nullptr,
                   "DEST=prd\nGWHOST=127.0.0.1\nGWSERV=GOOD\n", "PRD", nullptr},
        // The message names every file that was read.
        LookupCase{"NeitherHoldsIt", "DEST=QAS\nASHOST=nowhere.invalid\n",
                   "DEST=QAS\nASHOST=nowhere.invalid\n", "PRD",
                   "destination PRD not found in SapRfc.PRD or SapRfc.ini"},
        // A destination that names a path names no file: nothing outside the working
        // directory (here: below it) is read for it.
        LookupCase{"NoOwnFileForADestinationWithAPath",
                   "DEST=X/PRD\nGWHOST=127.0.0.1\nGWSERV=GOOD\n", nullptr, "X/PRD",
                   "SapRfc.ini not found in the working directory"},
        // Files as Windows editors save them: a UTF-8 byte-order mark is skipped; a file
        // saved as UTF-16 is refused, named, and not passed over for the next.
        LookupCase{"OwnFileWithAByteOrderMark",
                   "\xEF\xBB\xBF" "DEST=PRD\r\nGWHOST=127.0.0.1\r\nGWSERV=GOOD\r\n",
                   "DEST=QAS\nASHOST=nowhere.invalid\n", "PRD", nullptr},
        LookupCase{"SapRfcIniWithAByteOrderMark", nullptr,
                   "\xEF\xBB\xBF" "DEST=PRD\r\nGWHOST=127.0.0.1\r\nGWSERV=GOOD\r\n", "PRD",
                   nullptr},
        LookupCase{"OwnFileInUtf16", "DEST=PRD\r\nGWHOST=127.0.0.1\r\nGWSERV=GOOD\r\n",
                   "DEST=PRD\nGWHOST=127.0.0.1\nGWSERV=GOOD\n", "PRD",
                   "SapRfc.PRD is saved as UTF-16; save it as ANSI", SavedAsUtf16::OwnFile},
        LookupCase{"SapRfcIniInUtf16", "DEST=QAS\nASHOST=nowhere.invalid\n",
                   "DEST=PRD\r\nGWHOST=127.0.0.1\r\nGWSERV=GOOD\r\n", "PRD",
                   "SapRfc.ini is saved as UTF-16; save it as ANSI", SavedAsUtf16::SapRfcIni}),
    [](const ::testing::TestParamInfo<LookupCase>& param) { return param.param.name; });

// SapRfc.ini is read whole or refused with its reason: never cut, never taken for absent.
TEST_F(Connection, OpenExRefusesASapRfcIniThatCannotBeReadWhole) {
  // The entry ends in a newline, so the asterisks that fill the file up form a line of their own.
  // If the entry has 40 bytes, substr(39) leaves 8388569 asterisks and a file of 8388609 bytes,
  // one too many; substr(40) leaves 8388568 and a file of exactly 8388608.
  const std::string entry =
      "DEST=PRD\nGWHOST=127.0.0.1\nGWSERV=" + std::to_string(port("PRD")) + "\n";
  const char* connect = "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD";
  // Past its bound by one byte: the entry at its start is not used.
  write_file("SapRfc.ini", entry + std::string(8u << 20, '*').substr(entry.size() - 1));
  RfcErrorInfo info{};
  EXPECT_EQ(RfcOpenEx(connect, &info), 0u);
  EXPECT_STREQ(info.message, "SapRfc.ini is larger than 8388608 bytes");
  // The key sets a fault in the local files apart from failures of communication or logon.
  EXPECT_STREQ(info.key, "RFC_ERROR_CONFIGURATION");

  // At its bound it is read.
  write_file("SapRfc.ini", entry + std::string(8u << 20, '*').substr(entry.size()));
  const RfcHandle handle = RfcOpenEx(connect, &info);
  EXPECT_NE(handle, 0u) << last_error().message;
  RfcClose(handle);

  // The file has to go first, as a directory cannot be created under a name in use. The message
  // must then differ from the one for a missing file, because something is there.
  std::filesystem::remove(directory_ / "SapRfc.ini");
  std::filesystem::create_directory(directory_ / "SapRfc.ini");
  EXPECT_EQ(RfcOpenEx(connect, &info), 0u);
  EXPECT_STREQ(info.message, "SapRfc.ini is not a regular file");
}

#ifndef _WIN32
// Opening a FIFO for reading normally blocks until a writer appears, and here none comes, so a
// library that simply opened either file would hang its caller.
TEST_F(Connection, SpecialFilesInTheWorkingDirectoryAreNeverWaitedFor) {
  const std::filesystem::path ini = directory_ / "SapRfc.ini";
  const std::filesystem::path trace = directory_ / "Dev_Rfc.Trc";
  ASSERT_TRUE(kolvameno::testing::make_fifo(ini));
  ASSERT_TRUE(kolvameno::testing::make_fifo(trace));
  RfcErrorInfo info{};
  // The failure is traced: the FIFO in place of the trace file is skipped as well, and the
  // last error says that no trace was written.
  const char* message =
      "SapRfc.ini is not a regular file (Dev_Rfc.Trc cannot be written in the working "
      "directory)";
  // The call runs under a watch for promptness, so that waiting on the FIFO is reported as a
  // failure of this test.
  kolvameno::testing::expect_returns_promptly(ini, [&] {
    EXPECT_EQ(RfcOpenEx("CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD", &info), 0u);
  });
  EXPECT_STREQ(info.message, message);

  // The FIFO at the trace's name stays where it is, which is why the second half expects the same
  // message, note on the trace included.
  std::filesystem::remove(ini);
  // A device without an end opens at once but would be read forever; the type of the file has to
  // be checked, not just whether the open blocks.
  kolvameno::testing::link_to_endless_device(ini);
  EXPECT_EQ(RfcOpenEx("CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD", &info), 0u);
  EXPECT_STREQ(info.message, message);
}
#endif

}  // namespace
}  // namespace rfclib_test
