// The library's error texts: for each kind of failure its key, its status and the words of
// its message, built here alone, so that both backends say the same thing of the same
// failure. What the SDK reports is put in the library's words by the NwRfc backend
// (rfclib/nwrfc/sdk_errors.h); the readers of the settings files and of the connect string
// name what is wrong with their input, which these records carry as their message.
//
// Each message leads with what went wrong and ends with the partner or the function, so that
// a reader that cuts a long one (the trace file's lines, the sensor's report) keeps the
// reason. `where` is the internal status: the operation and its partner ("RfcReceive partner
// 127.0.0.1:3300"). No record may hold a password.
//
// Failures are the rare way of a check: the builders are cold ([[gnu::cold]]), so that the
// compiler keeps them, and the paths that lead to them, apart from a check's own code, which
// then touches fewer pages of the program (docs/benchmarks.md: "The cost of a check").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/platform/socket.h"
#include "rfclib/core/last_error.h"

namespace rfc32 {

// Misuse of the interface, which concerns no connection: the last error alone, no trace
// block (set_last_error). `operation` is the internal status.
[[gnu::cold]] ErrorRecord call_refused(const char* operation, std::string message);
[[gnu::cold]] ErrorRecord table_refused(const char* operation, std::string message);
[[gnu::cold]] ErrorRecord structure_refused(std::string message);  // of RfcInstallStructure
[[gnu::cold]] ErrorRecord options_refused(std::string where, std::string message);
[[gnu::cold]] ErrorRecord connect_string_refused(std::string message);  // of RfcOpenEx

// What an open needs but cannot use: Rfc32.cfg, a destination of SapRfc.ini (`status` as its
// reader names the trouble, "INVALID DESTINATION" for an entry that cannot be opened).
[[gnu::cold]] ErrorRecord settings_refused(std::string message, std::string where);
[[gnu::cold]] ErrorRecord destination_refused(std::string status, std::string message,
                                              std::string where);

// Failures of a connection, or of a call on one: the last error and a trace block
// (record_failure).

// A call on a connection that broke before.
[[gnu::cold]] ErrorRecord broken_already(const std::string& partner, std::string where);
// No connection to `whom` ("partner host:port", "message server host:port"): refused,
// unreachable, or not made within the connect timeout.
[[gnu::cold]] ErrorRecord not_connected(const kolvameno::platform::SocketError& error,
                                        int timeout_ms, const std::string& whom,
                                        std::string where);
// A request that could not be sent: `step` is "the logon", "the call" or "the logoff".
[[gnu::cold]] ErrorRecord broken_at(const std::string& error, std::string_view step,
                                    const std::string& partner, std::string where);
[[gnu::cold]] ErrorRecord call_not_taken(int timeout_ms, const std::string& partner,
                                         std::string where);
// The answer to `what` ("the logon", "the logoff", or the function called) that did not
// come: none within `timeout_ms`, the connection closed or broken on the way, or something
// that is no answer to it.
[[gnu::cold]] ErrorRecord no_answer(std::string_view what, int timeout_ms,
                                    const std::string& partner, std::string where);
[[gnu::cold]] ErrorRecord closed_during(std::string_view what, const std::string& partner,
                                        std::string where);
[[gnu::cold]] ErrorRecord broken_during(const std::string& error, std::string_view what,
                                        const std::string& partner, std::string where);
[[gnu::cold]] ErrorRecord malformed_answer(std::string_view what, const std::string& partner,
                                           std::string where);
// An answer whose lines of `table` are not of the length of the table's lines.
[[gnu::cold]] ErrorRecord misfit_lines(const std::string& table, const std::string& partner,
                                       std::string where);
// The partner's refusal, in its key (when it gives one) and words.
[[gnu::cold]] ErrorRecord logon_refused(const std::string& key, std::string message,
                                        std::string where);
[[gnu::cold]] ErrorRecord no_server_for_group(const std::string& key, std::string message,
                                              std::string where);
// A failure of the library's own work on an answer.
[[gnu::cold]] ErrorRecord invalid_answer(std::string problem, std::string where);
// A step the library could not carry out itself: `step` ("the logon", the function called,
// "the logoff") failed for `reason` ("no thread for the SDK's call", "out of memory").
[[gnu::cold]] ErrorRecord library_failure(std::string_view step, const std::string& reason,
                                          std::string where);

// The last error of a call that the system answered with a return code other than RFC_OK;
// nothing for RFC_OK. `text` is the exception text for RFC_EXCEPTION and RFC_SYS_EXCEPTION,
// the system's message for RFC_FAILURE.
std::optional<ErrorRecord> outcome_error(const std::string& function, int code,
                                         const std::string& text, std::string where);

}  // namespace rfc32
