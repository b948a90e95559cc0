/*
 * Translates the SDK's return codes, groups and error records into the library's own outcomes and
 * last-error records. call_outcome first decides what a return code means for the caller and the
 * connection; call_failure then words the error to suit that outcome, starting from the record
 * sdk_failure builds. Where the SDK gave no message, sdk_failure puts the return code's name in
 * its place, and call_failure recognises that by comparing message with status. The functions keep
 * no state between calls.
 */
#include "rfclib/nwrfc/sdk_errors.h"

#include "base/key_value.h"
#include "rfc32.h"
#include "rfclib/core/error_texts.h"
#include "rfclib/nwrfc/sap_text.h"

namespace rfc32::nwrfc {

namespace {

// Indexed by return code, so the order of the entries is the numbering: entry 1 is
// RFC_COMMUNICATION_FAILURE, entry 28 RFC_UNKNOWN_ERROR.
constexpr const char* kRcNames[] = {
    "RFC_OK", "RFC_COMMUNICATION_FAILURE", "RFC_LOGON_FAILURE", "RFC_ABAP_RUNTIME_FAILURE",
    "RFC_ABAP_MESSAGE", "RFC_ABAP_EXCEPTION", "RFC_CLOSED", "RFC_CANCELED", "RFC_TIMEOUT",
    "RFC_MEMORY_INSUFFICIENT", "RFC_VERSION_MISMATCH", "RFC_INVALID_PROTOCOL",
    "RFC_SERIALIZATION_FAILURE", "RFC_INVALID_HANDLE", "RFC_RETRY", "RFC_EXTERNAL_FAILURE",
    "RFC_EXECUTED", "RFC_NOT_FOUND", "RFC_NOT_SUPPORTED", "RFC_ILLEGAL_STATE",
    "RFC_INVALID_PARAMETER", "RFC_CODEPAGE_CONVERSION_FAILURE", "RFC_CONVERSION_FAILURE",
    "RFC_BUFFER_TOO_SMALL", "RFC_TABLE_MOVE_BOF", "RFC_TABLE_MOVE_EOF",
    "RFC_START_SAPGUI_FAILURE", "RFC_ABAP_CLASS_EXCEPTION", "RFC_UNKNOWN_ERROR",
    "RFC_AUTHORIZATION_FAILURE", "RFC_AUTHENTICATION_FAILURE", "RFC_CRYPTOLIB_FAILURE",
    "RFC_IO_FAILURE", "RFC_LOCKING_FAILURE"};
// Stops the build when a name is missing, which would let rc_name read past the table. It compares
// counts only, so two names swapped would go unnoticed.
static_assert(sizeof kRcNames / sizeof kRcNames[0] == kLastKnownRc + 1);

// Indexed by error group. group_name takes its bound from the table's size, so a name appended
// here needs no other change there.
constexpr const char* kGroupNames[] = {"OK",
                                       "ABAP_APPLICATION_FAILURE",
                                       "ABAP_RUNTIME_FAILURE",
                                       "LOGON_FAILURE",
                                       "COMMUNICATION_FAILURE",
                                       "EXTERNAL_RUNTIME_FAILURE",
                                       "EXTERNAL_APPLICATION_FAILURE",
                                       "EXTERNAL_AUTHORIZATION_FAILURE",
                                       "EXTERNAL_AUTHENTICATION_FAILURE",
                                       "CRYPTOLIB_FAILURE",
                                       "LOCKING_FAILURE"};

using kolvameno::trim_blanks;

// The result is copied into its own string before the converted temporary goes away.
std::string field(const SapUc* units, std::size_t capacity) {
  return std::string(trim_blanks(from_sap_field(units, capacity)));
}

}  // namespace

std::string rc_name(int rc) {
  if (rc >= 0 && rc <= kLastKnownRc) return kRcNames[rc];
  return "RFC_RC " + std::to_string(rc);
}

std::string group_name(int group) {
  if (group >= 0 && group < static_cast<int>(sizeof kGroupNames / sizeof kGroupNames[0]))
    return kGroupNames[group];
  return "GROUP " + std::to_string(group);
}

// Walks the message line by line, joining trimmed lines with one blank, and returns early at the
// ERROR line of a message with several lines. "LOCATION x\nERROR   partner not reached\nTIME y"
// gives "partner not reached"; "first\r\n\r\n second" gives "first second". A message of one line
// is kept whole even if it starts with ERROR.
std::string readable_message(const std::string& message) {
  std::string one_line;
  std::size_t at = 0;
  // With <=, an empty message or one ending in a line break gets a last pass over an empty line,
  // which adds nothing. It also keeps substr's start within the string.
  while (at <= message.size()) {
    const std::size_t end = std::min(message.find('\n', at), message.size());
    std::string line = message.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text(trim_blanks(line));
    // A network report names what failed on its ERROR line.
    if (message.find('\n') != std::string::npos && text.rfind("ERROR", 0) == 0 &&
        text.size() > 5 && text[5] == ' ')
      return std::string(trim_blanks(std::string_view(text).substr(5)));
    if (!text.empty()) one_line += (one_line.empty() ? "" : " ") + text;
    at = end + 1;
  }
  return one_line;
}

ErrorRecord sdk_failure(const ErrorInfo& info, const std::string& where) {
  ErrorRecord record;
  record.key = field(info.key, 128);
  record.status = rc_name(info.code);
  // Needs the status set just before: an empty key or message takes the return code's name, so
  // neither is left blank.
  if (record.key.empty()) record.key = record.status;
  record.message = readable_message(from_sap_field(info.message, 512));
  if (record.message.empty()) record.message = record.status;
  record.internal_status = where + " group " + group_name(info.group);
  const std::string message_class = field(info.abap_message_class, 21);
  // The class decides whether there is an ABAP message at all; without one, type, number and
  // variables are left out.
  if (!message_class.empty()) {
    record.internal_status += " message " + message_class + " " +
                              field(info.abap_message_type, 2) + " " +
                              field(info.abap_message_number, 4);
    for (const SapUc* variable : {info.abap_message_v1, info.abap_message_v2,
                                  info.abap_message_v3, info.abap_message_v4}) {
      const std::string text = field(variable, 51);
      // Empty variables are skipped without a mark, so the text does not show which position a
      // value came from.
      if (!text.empty()) record.internal_status += " " + text;
    }
  }
  return record;
}

// Decides by return code first and by group only for codes outside the known range. Broken implies
// closed here, but not the reverse: an ABAP message or runtime failure closes the connection
// without being reported as a broken one.
CallOutcome call_outcome(int rc, int group) {
  switch (rc) {
    case kRfcOk:
      return {RFC_OK, false, false, false};
    case kRfcAbapException:
      return {RFC_EXCEPTION, true, false, false};
    case kRfcAbapClassException:
      // Its connection's fate is not documented: it is not used again.
      return {RFC_EXCEPTION, true, false, true};
    case kRfcAbapMessage:
    case kRfcAbapRuntimeFailure:
      return {RFC_SYS_EXCEPTION, true, false, true};
    case kRfcCommunicationFailure:
    case kRfcClosed:
    case kRfcCanceled:
    case kRfcTimeout:
      return {RFC_FAILURE, false, true, true};
    // Handed on under its own code instead of RFC_FAILURE, which makes call_failure put the code
    // and function name into the message.
    case kRfcUnknownError:
      return {kRfcUnknownError, false, false, false};
    default:
      break;
  }
  // The remaining known codes become a plain failure that leaves the connection usable; their
  // group is not consulted.
  if (rc >= 0 && rc <= kLastKnownRc) return {RFC_FAILURE, false, false, false};
  // A code of a later SDK: its group tells what kind of failure it is.
  switch (group) {
    case kGroupCommunicationFailure: return {RFC_FAILURE, false, true, true};
    case kGroupAbapApplicationFailure: return {RFC_EXCEPTION, true, false, true};
    case kGroupAbapRuntimeFailure: return {RFC_SYS_EXCEPTION, true, false, true};
    default: return {rc, false, false, false};
  }
}

std::string exception_text(const ErrorInfo& info) { return field(info.key, 128); }

// Exception outcomes get the library's wording with the SDK's key, status and internal status put
// back over it. Other outcomes keep the SDK's record, with the message extended when the code is
// not RFC_FAILURE.
ErrorRecord call_failure(const std::string& function, const CallOutcome& outcome,
                         const ErrorInfo& info, const std::string& where) {
  ErrorRecord sdk = sdk_failure(info, where);
  if (outcome.key_is_exception) {
    // The library's words for the outcome, as the simulator backend says them; the SDK's
    // message behind them when it tells more than the exception's name.
    const std::string name = exception_text(info);
    // Dereferenced without a test, so outcome_error must yield a record for RFC_EXCEPTION and
    // RFC_SYS_EXCEPTION, the two codes that call_outcome pairs with key_is_exception.
    ErrorRecord record = *outcome_error(function, outcome.code, name, where);
    const std::string& detail = sdk.message;
    const bool plain_raise = detail.rfind("Number:", 0) == 0 || detail == sdk.status;
    if (!detail.empty() && detail != name && !plain_raise) record.message += " (" + detail + ")";
    record.key = sdk.key;
    record.status = sdk.status;
    record.internal_status = sdk.internal_status;
    return record;
  }
  // For code 28 with message "text" and function F this gives "RFC_UNKNOWN_ERROR (28) from F:
  // text"; for an unknown code 40 without a message, "return code 40 from F".
  if (outcome.code != RFC_FAILURE) {
    const bool known = info.code >= 0 && info.code <= kLastKnownRc;
    sdk.message = (known ? sdk.status + " (" + std::to_string(info.code) + ")"
                         : "return code " + std::to_string(info.code)) +
                  " from " + function + (sdk.message != sdk.status ? ": " + sdk.message : "");
  }
  return sdk;
}

}  // namespace rfc32::nwrfc
