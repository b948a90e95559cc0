#include "check/transaction_check.h"

#include <algorithm>
#include <cstring>

#include "base/platform/clock.h"
#include "base/platform/console.h"
#include "report/channels.h"
#include "report/messages.h"
#include "report/result_document.h"
#include "report/time_text.h"
#include "rfc/error_report.h"
#include "run/run_state.h"
#include "base/ascii.h"

namespace kolvameno {

namespace {

constexpr const char* kFunction = "RFC_CALL_TRANSACTION_USING";
constexpr std::size_t kTcodeWidth = 20;
constexpr const char* kUnit = "TimeResponse";

// Batch-input data and the messages of the call: line structures and lengths.
constexpr unsigned int kBdcDataLine = 309;
constexpr unsigned int kBdcMsgCollLine = 625;

const RfcTypeElement kBdcData[] = {
    {"PROGRAM", RFC_TYPE_CHAR, 40, 0, 0}, {"DYNPRO", RFC_TYPE_NUM, 4, 0, 0},
    {"DYNBEGIN", RFC_TYPE_CHAR, 1, 0, 0}, {"FNAM", RFC_TYPE_CHAR, 132, 0, 0},
    {"FVAL", RFC_TYPE_CHAR, 132, 0, 0},
};

const RfcTypeElement kBdcMsgColl[] = {
    {"TCODE", RFC_TYPE_CHAR, 20, 0, 0},  {"DYNAME", RFC_TYPE_CHAR, 40, 0, 0},
    {"DYNUMB", RFC_TYPE_CHAR, 4, 0, 0},  {"MSGTYP", RFC_TYPE_CHAR, 1, 0, 0},
    {"MSGSPRA", RFC_TYPE_CHAR, 1, 0, 0}, {"MSGID", RFC_TYPE_CHAR, 20, 0, 0},
    {"MSGNR", RFC_TYPE_CHAR, 3, 0, 0},   {"MSGV1", RFC_TYPE_CHAR, 100, 0, 0},
    {"MSGV2", RFC_TYPE_CHAR, 100, 0, 0}, {"MSGV3", RFC_TYPE_CHAR, 100, 0, 0},
    {"MSGV4", RFC_TYPE_CHAR, 100, 0, 0}, {"ENV", RFC_TYPE_CHAR, 4, 0, 0},
    {"FLDNAME", RFC_TYPE_CHAR, 132, 0, 0},
};

// Installed at the first check of the process and kept for every later one.
RfcTypeHandle bdcdata_type = 0;
RfcTypeHandle bdcmsgcoll_type = 0;

template <std::size_t N>
void install_once(const char* name, const RfcTypeElement (&elements)[N], RfcTypeHandle& type) {
  if (type != 0) return;
  if (RfcInstallStructure(name, elements, N, &type) != 0) report_rfc_error("RfcInstallStructure");
}

bool has_keyword(const char* keyword) {
  return run_state().run_parameters.find(keyword) != std::string::npos;
}

// The remote call and its answer; the outcome of RfcCall when that is not 0, otherwise that
// of RfcReceive. `exception` gets the library's text for outcomes 2 and 3.
int call_transaction(RfcHandle handle, char& mode, char (&tcode)[kTcodeWidth],
                     std::int32_t& subrc, ItHandle bt_data, ItHandle l_errors,
                     std::string& exception) {
  install_once("BDCDATA", kBdcData, bdcdata_type);
  install_once("BDCMSGCOLL", kBdcMsgColl, bdcmsgcoll_type);

  RfcParameter exporting[] = {
      {"MODE", 4, RFC_TYPE_CHAR, 1, &mode},
      {"TCODE", 5, RFC_TYPE_CHAR, kTcodeWidth, tcode},
      {nullptr, 0, 0, 0, nullptr},
  };
  RfcTable tables[] = {
      {"BT_DATA", 7, bdcdata_type, bt_data},
      {"L_ERRORS", 8, bdcmsgcoll_type, l_errors},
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

void report_time(std::string_view key, std::string_view label, std::int32_t milliseconds,
                 SystemCheck& check) {
  const RunState& state = run_state();
  std::string value = FormatMilliseconds(milliseconds);
  if (!state.item_mode) {
    AddChannel(key, label, value, kUnit);
    return;
  }
  if (state.item_name != label) return;
  // The item run shows one channel per system, named after it, printed as soon as formed.
  check.item_found = true;
  clear_document();
  AddChannel("", check.display_name, value, kUnit);
  platform::print(document_text());
  platform::flush_output();
  clear_document();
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

std::string transaction_code() {
  const RunState& state = run_state();
  constexpr std::string_view keyword = "TRANID=";
  std::size_t position = state.run_parameters.find(keyword);
  if (position == std::string::npos) return {};
  // Read from the typed text in the state it has now: an end set by the run (at '#' or '@')
  // ends the value too.
  std::string_view rest = state.raw_parameters.from(position + keyword.size());
  return upper_cased(rest.substr(0, rest.find_first_of(" ,", 1)));
}

void forget_structure_types() {
  bdcdata_type = 0;
  bdcmsgcoll_type = 0;
}

int check_transaction(RfcHandle handle, SystemCheck& check) {
  const std::int32_t check_start = platform::elapsed_ms();
  const RunState& state = run_state();

  std::string code = transaction_code();
  if (state.console_echo) platform::print("* Kolvam   Checking TranId: >" + code + "<\n");

  // The field carries the first 20 characters, extended with blanks, without a terminator.
  char tcode[kTcodeWidth];
  std::memset(tcode, ' ', sizeof tcode);
  std::memcpy(tcode, code.data(), std::min(code.size(), sizeof tcode));
  const bool start = has_keyword(",START");
  char mode = start ? 'Y' : 'N';

  ItHandle bt_data = ItCreate("BT_DATA", kBdcDataLine, 0, 0);
  if (!bt_data) report_rfc_error("ItCreate BT_DATA");
  ItHandle l_errors = ItCreate("L_ERRORS", kBdcMsgCollLine, 0, 0);
  if (!l_errors) report_rfc_error("ItCreate L_ERRORS");

  std::int32_t subrc = 0;
  std::string exception;
  const int outcome = call_transaction(handle, mode, tcode, subrc, bt_data, l_errors, exception);

  if (outcome == RFC_OK) {
    // The return code alone decides: neither SUBRC nor the messages are looked at.
    check.run_ok = true;
    visit_lines(bt_data);
    visit_lines(l_errors);

    const std::string& destination = check.profile ? check.profile->destination : std::string();
    BeginDocument();
    BeginText();
    append_document("(" + destination + ") SAP Kolvameno: TranId = " + code + " (Respones-Times)");
    if (start) append_document(",Start...");
    EndText();

    report_time("RFC_Open", "RFC-Open Time", check.open_clock - check.start_clock, check);
    // Read after the open time was reported: the processing time covers that too.
    report_time("Processing", "Processing Time", platform::elapsed_ms() - check_start, check);
  } else {
    clear_document();
    append_document(failure_text(outcome, exception));
  }

  if (ItDelete(bt_data) != 0) report_rfc_error("ItDelete BT_DATA");
  if (ItDelete(l_errors) != 0) report_rfc_error("ItDelete L_ERRORS");
  return outcome;
}

}  // namespace kolvameno
