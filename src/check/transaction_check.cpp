#include "check/transaction_check.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/platform/clock.h"
#include "check/call_structures.h"
#include "report/messages.h"
#include "rfc/error_report.h"

namespace kolvameno {

namespace {

constexpr const char* kFunction = "RFC_CALL_TRANSACTION_USING";

// Installs a structure at the run's first check; the later checks reuse its handle.
template <std::size_t N>
void install_once(const char* name, const RfcTypeElement (&elements)[N], RfcTypeHandle& type,
                  Report& report) {
  if (type != 0) return;
  if (RfcInstallStructure(name, elements, N, &type) != 0) {
    report_rfc_error(report, "RfcInstallStructure");
  }
}

// The remote call and its answer; the outcome of RfcCall when that is not 0, otherwise that
// of RfcReceive. `exception` gets the library's text for outcomes 2 and 3.
int call_transaction(RfcHandle handle, char& mode, char (&tcode)[kTcodeWidth],
                     std::int32_t& subrc, ItHandle bt_data, ItHandle l_errors,
                     std::string& exception, const CallStructures& structures) {
  RfcParameter exporting[] = {
      {"MODE", 4, RFC_TYPE_CHAR, 1, &mode},
      {"TCODE", 5, RFC_TYPE_CHAR, kTcodeWidth, tcode},
      {nullptr, 0, 0, 0, nullptr},
  };
  RfcTable tables[] = {
      {"BT_DATA", 7, structures.bdcdata, bt_data},
      {"L_ERRORS", 8, structures.bdcmsgcoll, l_errors},
      {nullptr, 0, 0, nullptr},
  };
  int outcome = RfcCall(handle, kFunction, exporting, tables);
  if (outcome != RFC_OK) return outcome;

  RfcParameter importing[] = {
      {"SUBRC", 5, RFC_TYPE_INT, sizeof subrc, &subrc},
      {nullptr, 0, 0, 0, nullptr},
  };
  char* text = nullptr;
  outcome = RfcReceive(handle, importing, tables, &text);
  if ((outcome == RFC_EXCEPTION || outcome == RFC_SYS_EXCEPTION) && text) exception = text;
  return outcome;
}

// Every line is visited, as the call's answer is taken in full; nothing is drawn from it.
void visit_lines(ItHandle table) {
  unsigned int lines = ItFill(table);
  for (unsigned int line = 1; line <= lines; ++line) ItGetLine(table, line);
}

std::string failure_text(int outcome, const std::string& exception) {
  switch (outcome) {
    case RFC_FAILURE:
      return msg::rfc_failure();
    case RFC_EXCEPTION:
      return msg::rfc_exception(exception);
    case RFC_SYS_EXCEPTION:
      return msg::sys_exception(exception);
    default:
      return msg::other_failure();
  }
}

}  // namespace

CheckResult check_transaction(RfcHandle handle, const CheckRequest& request,
                              CallStructures& structures, Report& report, TimeReport& times) {
  const std::int32_t check_start = platform::elapsed_ms();
  const std::string& code = request.transaction_code;
  if (request.console_echo) report.print_console("* Kolvam   Checking TranId: >" + code + "<\n");

  // The field carries the first 20 characters, extended with blanks, without a terminator.
  char tcode[kTcodeWidth];
  std::memset(tcode, ' ', sizeof tcode);
  std::memcpy(tcode, code.data(), std::min<std::size_t>(code.size(), sizeof tcode));
  char mode = request.start ? 'Y' : 'N';

  ItHandle bt_data = ItCreate("BT_DATA", kBdcDataLine, 0, 0);
  if (!bt_data) report_rfc_error(report, "ItCreate BT_DATA");
  ItHandle l_errors = ItCreate("L_ERRORS", kBdcMsgCollLine, 0, 0);
  if (!l_errors) report_rfc_error(report, "ItCreate L_ERRORS");

  install_once("BDCDATA", kBdcData, structures.bdcdata, report);
  install_once("BDCMSGCOLL", kBdcMsgColl, structures.bdcmsgcoll, report);

  std::int32_t subrc = 0;
  std::string exception;
  CheckResult result;
  result.outcome =
      call_transaction(handle, mode, tcode, subrc, bt_data, l_errors, exception, structures);

  if (result.ok()) {
    // The return code alone decides: neither SUBRC nor the messages are looked at.
    visit_lines(bt_data);
    visit_lines(l_errors);

    times.call_succeeded(code, request.start);
    times.add_time(Measurement::RfcOpen, request.open_clock - request.start_clock);
    // Read after the open time was given: the processing time covers that too.
    times.add_time(Measurement::Processing, platform::elapsed_ms() - check_start);
  } else {
    result.error_text = failure_text(result.outcome, exception);
  }

  if (ItDelete(bt_data) != 0) report_rfc_error(report, "ItDelete BT_DATA");
  if (ItDelete(l_errors) != 0) report_rfc_error(report, "ItDelete L_ERRORS");
  return result;
}

}  // namespace kolvameno
