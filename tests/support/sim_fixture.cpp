#include "support/sim_fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "base/platform/shared_library.h"
#include "rfclib/core/backend.h"
#include "rfclib/core/internal_tables.h"
#include "rfclib/core/library_settings.h"

namespace rfclib_test {

// Each transaction of PRD shows one outcome. WHO exists in both PRD and PR2 and raises an
// exception named after its system, so a test that logs on through the group SPACE can tell which
// of the two it reached.
const char* const kSystems = R"(
[system PRD]
logon = 100 MONITOR Secret-1
logon = 100 Second Pass word with blanks
[transaction PRD OK4]
outcome = success
subrc = 4
message = E SU 001 ALICE | is locked
message = S 00 344
[transaction PRD FAIL]
outcome = failure Update task terminated
[transaction PRD EXC]
outcome = exception USER_LOCKED
[transaction PRD EXC0]
outcome = exception
[transaction PRD SYS]
outcome = system-exception SYSTEM_FAILURE: dump in SAPLSBDC
[transaction PRD RC7]
outcome = return-code 7
[transaction PRD DROP]
outcome = drop
[transaction PRD MUTE]
outcome = silent
[transaction PRD MSG]
outcome = abap-message E SU 002 Not authorized for MSG
[transaction PRD WHO]
outcome = exception PRD

[system PR2]
logon = 100 MONITOR Secret-1
[transaction PR2 WHO]
outcome = exception PR2

[message-server PRD]
group = SPACE PRD PR2

[system SLO]
logon = 100 MONITOR Secret-1
logon-delay-ms = 5000

[system SLF]
logon = 100 MONITOR Secret-1
logoff-delay-ms = 5000
)";

void SimTest::SetUp() {
  rfc32::override_timeouts({kConnectTimeoutMs, kCallTimeoutMs});
  sapsim::ConfigError config_error;
  const auto config = sapsim::parse_config(kSystems, config_error);
  ASSERT_TRUE(config) << config_error.line << ": " << config_error.message;
  std::string error;
  ASSERT_TRUE(server_.start(*config, error)) << error;
  std::random_device random;
  // Two random numbers in the name keep test programs that run at the same time out of each
  // other's files.
  directory_ = std::filesystem::temp_directory_path() /
               ("rfclib-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(directory_);
  previous_directory_ = std::filesystem::current_path();
  std::filesystem::current_path(directory_);
}

// The connection and handler go while the simulator still runs. The working directory is left
// before it is removed, since Windows refuses to delete a directory in use; the error_code
// overload keeps a failed removal from throwing.
void SimTest::TearDown() {
  RfcClose(0);
  RfcEnvironmentRecord none{nullptr, nullptr};
  RfcEnvironment(&none);
  server_.stop();
  std::filesystem::current_path(previous_directory_);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void NwRfcTest::SetUp() {
  SimTest::SetUp();
  // The stand-in records what it is asked to open in the working directory.
#ifdef _WIN32
  _putenv_s("NWRFC_STANDIN_RECORD", "nwrfc-parameters.txt");
#else
  setenv("NWRFC_STANDIN_RECORD", "nwrfc-parameters.txt", 1);
#endif
  rfc32::LibrarySettings settings;
  settings.timeouts = {kConnectTimeoutMs, kCallTimeoutMs};
  settings.backend = rfc32::BackendKind::NwRfc;
  settings.nwrfc_library = standin_library();
  rfc32::override_settings(settings);
  rfc32::reset_backend();
}

void NwRfcTest::TearDown() {
  // The base class goes first so that its RfcClose and RfcEnvironment calls still meet the backend
  // the test used. Only then is the backend reset and the default settings put back, with the
  // short test timeouts kept.
  SimTest::TearDown();
  rfc32::reset_backend();
  rfc32::LibrarySettings settings;
  settings.timeouts = {kConnectTimeoutMs, kCallTimeoutMs};
  rfc32::override_settings(settings);
}

std::string standin_library(const std::string& variant) {
  // The parts are joined without a separator, so a variant that names a subdirectory must bring
  // its own slash.
  return KV_NWRFC_STANDIN_DIR + variant + kolvameno::platform::shared_library_file_name("sapnwrfc");
}

std::vector<std::string>& handler_calls() {
  static std::vector<std::string> calls;
  return calls;
}

RfcErrorInfo& error_in_handler() {
  static RfcErrorInfo info;
  return info;
}

void sensor_like_handler(const char* operation) {
  handler_calls().emplace_back(operation);
  // The error is cleared and fetched before RfcClose, so that the test sees the state at the
  // moment the handler was called.
  error_in_handler() = RfcErrorInfo{};
  RfcLastError(&error_in_handler());
  RfcClose(0);
}

RfcHandle SimTest::open(const char* system, const char* user, const char* password,
                        const char* client) {
  // The simulator's port travels as the gateway service. The host record keeps only a pointer to
  // this string, so the string must live until RfcOpen returns.
  const std::string service = std::to_string(port(system));
  RfcHostRecord host{"127.0.0.1", 0, "127.0.0.1", service.c_str()};
  RfcOpenOptions options{system, 0, &host, client, user, password, "E", 0};
  return RfcOpen(&options);
}

namespace {

// Zero means not yet installed. The handles are kept for the whole test program, so each structure
// is installed only once, however many lists are built.
RfcTypeHandle batch_type = 0;
RfcTypeHandle message_type = 0;

void install_structures() {
  // The field lengths add up to the line lengths used for ItCreate: 40 + 4 + 1 + 132 + 132 = 309
  // here, and 625 for the messages below. A changed field needs the matching change there and in
  // call().
  static const RfcTypeElement batch[] = {{"PROGRAM", 0, 40, 0, 0},
                                         {"DYNPRO", 6, 4, 0, 0},
                                         {"DYNBEGIN", 0, 1, 0, 0},
                                         {"FNAM", 0, 132, 0, 0},
                                         {"FVAL", 0, 132, 0, 0}};
  static const RfcTypeElement messages[] = {
      {"TCODE", 0, 20, 0, 0},   {"DYNAME", 0, 40, 0, 0},  {"DYNUMB", 0, 4, 0, 0},
      {"MSGTYP", 0, 1, 0, 0},   {"MSGSPRA", 0, 1, 0, 0},  {"MSGID", 0, 20, 0, 0},
      {"MSGNR", 0, 3, 0, 0},    {"MSGV1", 0, 100, 0, 0},  {"MSGV2", 0, 100, 0, 0},
      {"MSGV3", 0, 100, 0, 0},  {"MSGV4", 0, 100, 0, 0},  {"ENV", 0, 4, 0, 0},
      {"FLDNAME", 0, 132, 0, 0}};
  if (batch_type == 0) {
    ASSERT_EQ(RfcInstallStructure("BDCDATA", batch, 5, &batch_type), 0);
  }
  if (message_type == 0) {
    ASSERT_EQ(RfcInstallStructure("BDCMSGCOLL", messages, 13, &message_type), 0);
  }
}

}  // namespace

TransactionLists::TransactionLists(const std::string& transaction,
                                   const std::vector<std::string>& batch_lines)
    : code(transaction) {
  install_structures();
  // Pads the code with blanks to the 20 characters that TCODE announces, and cuts a longer one.
  // This must come before code.data() is taken below, because resizing can move the characters.
  code.resize(20, ' ');
  batch = ItCreate("BT_DATA", 309, 0, 0);
  messages = ItCreate("L_ERRORS", 625, 0, 0);
  for (const std::string& line : batch_lines) rfc32::append_line(batch, line);
  exporting[0] = {"MODE", 4, RFC_TYPE_CHAR, 1, &mode};
  exporting[1] = {"TCODE", 5, RFC_TYPE_CHAR, 20, code.data()};
  // An entry with a null name ends each list.
  exporting[2] = {nullptr, 0, 0, 0, nullptr};
  tables[0] = {"BT_DATA", 7, batch_type, batch};
  tables[1] = {"L_ERRORS", 8, message_type, messages};
  tables[2] = {nullptr, 0, 0, nullptr};
  importing[0] = {"SUBRC", 5, RFC_TYPE_INT, 4, &subrc};
  importing[1] = {nullptr, 0, 0, 0, nullptr};
}

TransactionLists::~TransactionLists() {
  EXPECT_EQ(ItDelete(batch), 0);
  EXPECT_EQ(ItDelete(messages), 0);
}

CallResult SimTest::call(RfcHandle handle, const std::string& transaction,
                         const std::vector<std::string>& batch_lines) {
  TransactionLists lists(transaction, batch_lines);
  CallResult result;
  result.code = RfcCall(handle, kFunction, lists.exporting, lists.tables);
  // Without a successful RfcCall nothing is received, so the result carries the call's own code
  // and the initial subrc.
  if (result.code == RFC_OK) {
    char* exception = nullptr;
    result.code = RfcReceive(handle, lists.importing, lists.tables, &exception);
    if (exception != nullptr) result.exception = exception;
  }
  result.subrc = lists.subrc;
  // ItFill gives the number of lines and ItGetLine counts from 1. The lines are copied at their
  // fixed length, since they have no terminator, and before `lists` deletes the tables on return.
  for (unsigned i = 1; i <= ItFill(lists.messages); ++i)
    result.messages.emplace_back(static_cast<const char*>(ItGetLine(lists.messages, i)), 625);
  for (unsigned i = 1; i <= ItFill(lists.batch); ++i)
    result.batch.emplace_back(static_cast<const char*>(ItGetLine(lists.batch, i)), 309);
  return result;
}

std::string SimTest::read_file(const std::string& name) const {
  // A file that does not exist reads as empty text, so a test can expect "" where no trace was
  // written. Binary mode keeps carriage returns.
  std::ifstream file(directory_ / name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void SimTest::write_file(const std::string& name, const std::string& text) const {
  std::ofstream(directory_ / name, std::ios::binary) << text;
}

RfcErrorInfo SimTest::last_error() const {
  RfcErrorInfo info{};
  RfcLastError(&info);
  return info;
}

std::string outcome_name(const ::testing::TestParamInfo<Outcome>& param) {
  // GoogleTest does not accept an empty test name, so the case with an empty transaction code gets
  // a word instead.
  return *param.param.transaction ? std::string(param.param.transaction) : "unlisted";
}

void SimTest::expect_outcome(const Outcome& expected) {
  const RfcHandle handle = open("PRD");
  ASSERT_NE(handle, 0u) << last_error().message;
  const CallResult result = call(handle, expected.transaction);
  EXPECT_EQ(result.code, expected.code);
  EXPECT_EQ(result.exception, expected.exception);
  // An empty expected key means the key is not checked, while the trace is compared in every case.
  if (*expected.key != '\0') {
    EXPECT_STREQ(last_error().key, expected.key);
  }
  EXPECT_EQ(diagnosis_of(read_file("Dev_Rfc.Trc")), expected.trace);
  RfcClose(handle);
}

void SimTest::expect_ok4_answer(const CallResult& result) {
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
  // The scripted text "ALICE | is locked" is split at the bar: the first part fills MSGV1, the
  // second MSGV2, each padded to 100.
  EXPECT_EQ(first.substr(89, 100), "ALICE" + std::string(95, ' '));
  EXPECT_EQ(first.substr(189, 100), "is locked" + std::string(91, ' '));
  EXPECT_EQ(first.substr(289), std::string(625 - 289, ' '));
  // Covers MSGTYP, MSGSPRA, MSGID and MSGNR in one piece: 1 + 1 + 20 + 3 = 25 characters, with 18
  // blanks after "00".
  EXPECT_EQ(result.messages[1].substr(64, 25), "SE00                  344");
}

std::uint16_t unused_port() {
  // Held for the rest of the test program: a port merely free a moment ago could be taken
  // meanwhile by a simulator that another test starts.
  static std::vector<kolvameno::platform::Socket> held;
  kolvameno::platform::SocketError error;
  held.push_back(kolvameno::platform::reserve_loopback_port(error));
  return kolvameno::platform::local_port(held.back());
}

// Gives the text of the last error block in a trace, or "" if there is none. A "**** ERROR " line
// starts a new block and drops what was found before; within a block, a later matching line
// replaces the earlier text.
std::string diagnosis_of(const std::string& trace) {
  std::string text;
  std::size_t at = 0;
  while (at < trace.size()) {
    std::size_t end = trace.find('\n', at);
    if (end == std::string::npos) end = trace.size();
    std::string line = trace.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Long lines are read in pieces of 99 characters, each tested as a line of its own, so a
    // marker at position 99 or 198 is found too.
    for (std::size_t piece = 0; piece < line.size() || piece == 0; piece += 99) {
      const std::string part = line.substr(piece, 99);
      if (part.rfind("**** ERROR ", 0) == 0) text.clear();
      if (part.rfind("ERROR ", 0) == 0) text = part.size() > 12 ? part.substr(12) : "";
      // The arrow fills positions 7 to 14, so the text starts at 15. The size check comes first
      // because compare() throws when its start lies beyond the end.
      if (part.size() >= 15 && part.compare(7, 8, "======> ") == 0) text = part.substr(15);
      if (line.empty()) break;
    }
  }
  return text;
}

}  // namespace rfclib_test
