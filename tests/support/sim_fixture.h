// The library against a simulated system in the same process: each test gets a fresh sapsim
// server, a working directory of its own (for SapRfc.ini and Dev_Rfc.Trc) and short timeouts.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rfc32.h"
#include "sapsim/server.h"

namespace rfclib_test {

inline constexpr int kConnectTimeoutMs = 1000;
inline constexpr int kCallTimeoutMs = 400;
inline constexpr const char* kPassword = "Secret-1";

// The systems every test can use. PRD knows the transactions of the outcome table; SLO takes
// longer for its logon, SLF for its logoff, than the call timeout allows. The message server
// of PRD ("sapmsPRD") has the logon group SPACE of PRD and PR2; transaction WHO raises the
// exception that names the system that served it.
extern const char* const kSystems;

// What a call of RFC_CALL_TRANSACTION_USING gave, done the way the sensor does it.
struct CallResult {
  int code = -1;
  std::int32_t subrc = -1;
  std::string exception;
  std::vector<std::string> messages;  // L_ERRORS lines
  std::vector<std::string> batch;     // BT_DATA lines after the call
};

// The lists of a call of RFC_CALL_TRANSACTION_USING as the sensor makes them (MODE and TCODE,
// BT_DATA and L_ERRORS with their installed structures, SUBRC), for a test to change before
// it calls. The tables are deleted with it.
struct TransactionLists {
  explicit TransactionLists(const std::string& transaction,
                            const std::vector<std::string>& batch_lines = {});
  ~TransactionLists();
  TransactionLists(const TransactionLists&) = delete;
  TransactionLists& operator=(const TransactionLists&) = delete;

  char mode = 'N';
  std::string code;  // the transaction, 20 characters
  std::int32_t subrc = -1;
  ItHandle batch = nullptr;
  ItHandle messages = nullptr;
  RfcParameter exporting[3];
  RfcTable tables[3];
  RfcParameter importing[2];
};

inline constexpr const char* kFunction = "RFC_CALL_TRANSACTION_USING";

// What a call of a transaction gives, for a table of cases.
struct Outcome {
  const char* transaction;
  int code;
  const char* exception;  // as RfcReceive delivers it
  const char* key;        // of the last error; "" when the call succeeded
  const char* trace;      // what the trace diagnosis finds; "" for no trace file
};
std::string outcome_name(const ::testing::TestParamInfo<Outcome>& param);

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::uint16_t port(const char* system) const { return server_.port(system); }
  // Opens with RfcOpen at 127.0.0.1:port (as system number, through the gateway fields).
  RfcHandle open(const char* system, const char* user = "MONITOR", const char* password = kPassword,
                 const char* client = "100");
  CallResult call(RfcHandle handle, const std::string& transaction,
                  const std::vector<std::string>& batch_lines = {});
  std::string read_file(const std::string& name) const;
  void write_file(const std::string& name, const std::string& text) const;
  RfcErrorInfo last_error() const;

  // Opens PRD, calls `expected.transaction` and checks what it gives.
  void expect_outcome(const Outcome& expected);
  // The answer of transaction OK4 called as "ok4": SUBRC 4 and two messages in L_ERRORS.
  static void expect_ok4_answer(const CallResult& result);

  sapsim::Server server_;
  std::filesystem::path directory_;
  std::filesystem::path previous_directory_;
};

// The same against the NwRfc backend, through the SDK stand-in of the build tree.
class NwRfcTest : public SimTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // What the stand-in was asked to open and close (its record in the working directory).
  std::string recorded() const { return read_file("nwrfc-parameters.txt"); }
};

// The stand-in library of the build tree: `variant` "" (the stand-in), "old/" or "partial/".
std::string standin_library(const std::string& variant = "");

// An error handler that does what the sensor's error report does before it ends the
// process: reads the last error and closes every connection, from inside the library's call.
// It notes each operation it is called with.
void sensor_like_handler(const char* operation);
std::vector<std::string>& handler_calls();
RfcErrorInfo& error_in_handler();

// A port of 127.0.0.1 where nothing listens and that nothing else takes: a connection to it
// is refused for the rest of the test program.
std::uint16_t unused_port();

// The text the sensor's trace diagnosis finds in a trace file: pieces of at most 99
// characters; "**** ERROR " clears, "ERROR " takes from the 13th character, "======> " at
// characters 8 to 15 takes from the 16th.
std::string diagnosis_of(const std::string& trace);

// Time a callable takes, in milliseconds.
template <typename F>
long long elapsed_ms(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

}  // namespace rfclib_test
