#include "rfclib/core/error_texts.h"

#include "rfc32.h"

namespace rfc32 {

namespace {

constexpr const char* kProgram = "RFC_ERROR_PROGRAM";
constexpr const char* kConfiguration = "RFC_ERROR_CONFIGURATION";
constexpr const char* kCommunication = "RFC_ERROR_COMMUNICATION";
constexpr const char* kTimeout = "RFC_ERROR_TIMEOUT";
constexpr const char* kProtocol = "RFC_ERROR_PROTOCOL";

}  // namespace

ErrorRecord call_refused(const char* operation, std::string message) {
  return {kProgram, "INVALID CALL", std::move(message), operation};
}

ErrorRecord table_refused(const char* operation, std::string message) {
  return {kProgram, "INVALID TABLE", std::move(message), operation};
}

ErrorRecord structure_refused(std::string message) {
  return {kProgram, "INVALID STRUCTURE", std::move(message), "RfcInstallStructure"};
}

ErrorRecord options_refused(std::string where, std::string message) {
  return {kProgram, "INVALID OPTIONS", std::move(message), std::move(where)};
}

ErrorRecord connect_string_refused(std::string message) {
  return {kProgram, "INVALID CONNECT STRING", std::move(message), "RfcOpenEx"};
}

ErrorRecord settings_refused(std::string message, std::string where) {
  return {kConfiguration, "INVALID SETTINGS", std::move(message), std::move(where)};
}

ErrorRecord destination_refused(std::string status, std::string message, std::string where) {
  return {kConfiguration, std::move(status), std::move(message), std::move(where)};
}

ErrorRecord broken_already(const std::string& partner, std::string where) {
  return {kCommunication, "CONNECTION BROKEN", "connection broken already, partner " + partner,
          std::move(where)};
}

ErrorRecord not_connected(const kolvameno::platform::SocketError& error, int timeout_ms,
                          const std::string& whom, std::string where) {
  if (error.code == kolvameno::platform::kTimedOut)
    return {kTimeout, "CONNECT FAILED",
            "no connection within " + std::to_string(timeout_ms) + " ms to " + whom,
            std::move(where)};
  return {kCommunication, "CONNECT FAILED", error.text + ": " + whom + " not reached",
          std::move(where)};
}

ErrorRecord broken_at(const std::string& error, std::string_view step, const std::string& partner,
                      std::string where) {
  return {kCommunication, "CONNECTION BROKEN",
          error + ": connection broken at " + std::string(step) + ", partner " + partner,
          std::move(where)};
}

ErrorRecord call_not_taken(int timeout_ms, const std::string& partner, std::string where) {
  return {kTimeout, "NO ANSWER",
          "call not taken within " + std::to_string(timeout_ms) + " ms by partner " + partner,
          std::move(where)};
}

ErrorRecord no_answer(std::string_view what, int timeout_ms, const std::string& partner,
                      std::string where) {
  return {kTimeout, "NO ANSWER",
          "no answer to " + std::string(what) + " within " + std::to_string(timeout_ms) +
              " ms from partner " + partner,
          std::move(where)};
}

ErrorRecord closed_during(std::string_view what, const std::string& partner, std::string where) {
  return {kCommunication, "CONNECTION CLOSED",
          "connection closed during " + std::string(what) + " by partner " + partner,
          std::move(where)};
}

ErrorRecord broken_during(const std::string& error, std::string_view what,
                          const std::string& partner, std::string where) {
  return {kCommunication, "CONNECTION BROKEN",
          error + ": connection broken during " + std::string(what) + ", partner " + partner,
          std::move(where)};
}

ErrorRecord malformed_answer(std::string_view what, const std::string& partner, std::string where) {
  return {kProtocol, "MALFORMED ANSWER",
          "malformed answer to " + std::string(what) + " from partner " + partner,
          std::move(where)};
}

ErrorRecord misfit_lines(const std::string& table, const std::string& partner, std::string where) {
  return {kProtocol, "MALFORMED ANSWER",
          "lines of table " + table + " that do not fit it, from partner " + partner,
          std::move(where)};
}

ErrorRecord logon_refused(const std::string& key, std::string message, std::string where) {
  return {key.empty() ? "RFC_ERROR_LOGON_FAILURE" : key, "LOGON REFUSED", std::move(message),
          std::move(where)};
}

ErrorRecord no_server_for_group(const std::string& key, std::string message, std::string where) {
  return {key.empty() ? kCommunication : key, "NO SERVER FOR GROUP", std::move(message),
          std::move(where)};
}

ErrorRecord invalid_answer(std::string problem, std::string where) {
  return {kProgram, "INVALID ANSWER", std::move(problem), std::move(where)};
}

ErrorRecord library_failure(std::string_view step, const std::string& reason, std::string where) {
  return {kProgram, "LIBRARY FAILURE", std::string(step) + " failed: " + reason,
          std::move(where)};
}

std::optional<ErrorRecord> outcome_error(const std::string& function, int code,
                                         const std::string& text, std::string where) {
  switch (code) {
    case RFC_OK:
      return std::nullopt;
    case RFC_FAILURE:
      return ErrorRecord{"RFC_ERROR_SYSTEM_FAILURE", "RFC FAILURE",
                         text.empty() ? function + " failed" : text, std::move(where)};
    case RFC_EXCEPTION:
      return ErrorRecord{"RFC_ERROR_EXCEPTION", "EXCEPTION RAISED",
                         text.empty() ? "exception without text raised by " + function
                                      : "exception " + text + " raised by " + function,
                         std::move(where)};
    case RFC_SYS_EXCEPTION:
      return ErrorRecord{"RFC_ERROR_SYSTEM_FAILURE", "SYSTEM EXCEPTION RAISED",
                         text.empty() ? "system exception without text in " + function
                                      : "system exception " + text + " in " + function,
                         std::move(where)};
    default:
      return ErrorRecord{"RFC_ERROR_UNKNOWN", "OTHER RETURN CODE",
                         "return code " + std::to_string(code) + " from " + function,
                         std::move(where)};
  }
}

}  // namespace rfc32
