// bare_check: the sensor's exchange with an SAP system and nothing else.
//
//   bare_check GWHOST GWSERVICE CLIENT USER PASSWORD TCODE [--times]
//
// Opens a connection through the gateway, installs the two structures, calls
// RFC_CALL_TRANSACTION_USING with empty tables, receives the answer, visits the returned
// lines and closes: the library calls of one sensor check, without the sensor's start-up,
// profile reading and output. It is the baseline the benchmark measures the sensor against.
// Prints nothing on success, or with --times the microseconds of the open, of the call (from
// before the structures are installed to the end of the receive) and of the close, one line
// "OPEN CALL CLOSE". The exit code is 0, or 10 + the outcome code, 9 when the open fails, 8
// when a structure or table cannot be made, 7 when the library tells the error handler of a
// broken connection or a timeout, 2 for a wrong command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "check/call_structures.h"
#include "rfc32.h"

namespace {

using kolvameno::kBdcData;
using kolvameno::kBdcDataLine;
using kolvameno::kBdcMsgColl;
using kolvameno::kBdcMsgCollLine;
using kolvameno::kTcodeWidth;

long long microseconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

void visit(ItHandle table) {
  const unsigned int lines = ItFill(table);
  for (unsigned int line = 1; line <= lines; ++line) ItGetLine(table, line);
}

}  // namespace

int main(int argc, char** argv) {
  const bool times = argc == 8 && std::strcmp(argv[7], "--times") == 0;
  if (argc != 7 && !times) {
    std::fputs("usage: bare_check GWHOST GWSERVICE CLIENT USER PASSWORD TCODE [--times]\n",
               stderr);
    return 2;
  }
  auto mark = std::chrono::steady_clock::now();
  // An error handler as the sensor installs one: it ends the process (the library bounds its
  // waits for the system the way it does for the sensor).
  RfcEnvironmentRecord environment{[](const char*) { std::_Exit(7); }, nullptr};
  RfcEnvironment(&environment);

  RfcHostRecord host{argv[1], 0, argv[1], argv[2]};
  RfcOpenOptions options{};
  options.destination = "BARE";
  options.mode = 0;
  options.connection_options = &host;
  options.client = argv[3];
  options.user = argv[4];
  options.password = argv[5];
  options.language = "E";
  RfcHandle handle = RfcOpen(&options);
  if (handle == 0) return 9;
  const long long open_us = microseconds_since(mark);
  mark = std::chrono::steady_clock::now();

  RfcTypeHandle data_type = 0;
  RfcTypeHandle messages_type = 0;
  if (RfcInstallStructure("BDCDATA", kBdcData, std::size(kBdcData), &data_type) != 0 ||
      RfcInstallStructure("BDCMSGCOLL", kBdcMsgColl, std::size(kBdcMsgColl), &messages_type) !=
          0) {
    return 8;
  }
  ItHandle data = ItCreate("BT_DATA", kBdcDataLine, 0, 0);
  ItHandle messages = ItCreate("L_ERRORS", kBdcMsgCollLine, 0, 0);
  if (!data || !messages) return 8;

  char mode = 'N';
  char tcode[kTcodeWidth];
  std::memset(tcode, ' ', sizeof tcode);
  std::memcpy(tcode, argv[6], std::min(std::strlen(argv[6]), sizeof tcode));
  RfcParameter exporting[] = {{"MODE", 4, RFC_TYPE_CHAR, 1, &mode},
                              {"TCODE", 5, RFC_TYPE_CHAR, kTcodeWidth, tcode},
                              {nullptr, 0, 0, 0, nullptr}};
  RfcTable tables[] = {{"BT_DATA", 7, data_type, data},
                       {"L_ERRORS", 8, messages_type, messages},
                       {nullptr, 0, 0, nullptr}};
  int outcome = RfcCall(handle, "RFC_CALL_TRANSACTION_USING", exporting, tables);
  if (outcome == RFC_OK) {
    int subrc = 0;
    RfcParameter importing[] = {{"SUBRC", 5, RFC_TYPE_INT, 4, &subrc}, {nullptr, 0, 0, 0, nullptr}};
    char* exception = nullptr;
    outcome = RfcReceive(handle, importing, tables, &exception);
  }
  if (outcome == RFC_OK) {
    visit(data);
    visit(messages);
  }
  ItDelete(data);
  ItDelete(messages);
  const long long call_us = microseconds_since(mark);
  mark = std::chrono::steady_clock::now();
  RfcClose(handle);
  const long long close_us = microseconds_since(mark);
  if (times) std::printf("%lld %lld %lld\n", open_us, call_us, close_us);
  return outcome == RFC_OK ? 0 : 10 + outcome;
}
