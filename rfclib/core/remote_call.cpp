// RfcCall and RfcReceive: the checks and refusals of a call, for every backend, around the
// transport of the connection that carries it out.
#include "rfclib/core/remote_call.h"

#include <memory>

#include "rfclib/core/backend.h"
#include "rfclib/core/error_handler.h"
#include "rfclib/core/error_texts.h"
#include "rfclib/core/parameter_lists.h"

namespace rfc32 {

namespace {

// The exception text of the last RfcReceive; the caller may read it until the next receive.
std::string& exception_text() {
  static std::string text;
  return text;
}

// Misuse of a call: the last error, no trace, and the connection as it was.
int refuse(ErrorRecord refusal) {
  set_last_error(std::move(refusal));
  return RFC_FAILURE;
}

// A call on a connection that broke before: a failure of the connection (recorded, the
// handler told), not misuse.
int refuse_broken(const Connection& connection, const char* operation) {
  record_failure(broken_already(connection.partner(), connection.where(operation)));
  tell_error_handler(operation);
  return RFC_FAILURE;
}

constexpr const char* kNoConnection = "no open connection with this handle";

}  // namespace

Answer failed_answer(ErrorRecord failure, bool connection_broke) {
  Answer answer;
  answer.code = RFC_FAILURE;
  answer.failure = std::move(failure);
  answer.connection_broke = connection_broke;
  return answer;
}

}  // namespace rfc32

extern "C" int RfcCall(RfcHandle handle, const char* function, const RfcParameter* exporting,
                       RfcTable* tables) {
  using namespace rfc32;
  const std::shared_ptr<Connection> connection = open_connections().find(handle);
  if (connection == nullptr) return refuse(call_refused("RfcCall", kNoConnection));
  if (connection->broken()) return refuse_broken(*connection, "RfcCall");
  if (function == nullptr || *function == '\0')
    return refuse(call_refused("RfcCall", "no function named"));
  if (connection->call_pending())
    return refuse(call_refused("RfcCall", "the call before still waits for RfcReceive"));
  auto call = read_call(function, exporting, tables, connection->call_limits());
  if (!call) return refuse(std::move(call.error()));
  auto sent = connection->send(*call);
  if (!sent) {
    if (!connection->broken()) return refuse(std::move(sent.error()));
    record_failure(std::move(sent.error()));
    tell_error_handler("RfcCall");
    return RFC_FAILURE;
  }
  connection->keep_call(std::move(*call));
  return RFC_OK;
}

extern "C" int RfcReceive(RfcHandle handle, RfcParameter* importing, RfcTable* tables,
                          char** exception) {
  using namespace rfc32;
  // An empty exception text until there is an answer: the caller never finds its pointer
  // left unset, whatever the call fails of (a broken connection, an unknown handle).
  static char no_exception[1] = "";
  if (exception != nullptr) *exception = no_exception;
  // Held for the whole receive: the error handler may close every connection meanwhile.
  const std::shared_ptr<Connection> connection = open_connections().find(handle);
  if (connection == nullptr) return refuse(call_refused("RfcReceive", kNoConnection));
  if (connection->broken()) return refuse_broken(*connection, "RfcReceive");
  if (!connection->call_pending()) return refuse(call_refused("RfcReceive", "no call to receive"));
  auto wanted = read_importing(importing, connection->call_limits());
  if (!wanted) return refuse(std::move(wanted.error()));

  const CallRequest call = connection->take_call();
  Answer answer = connection->receive(call, *wanted);
  store_answer(answer, importing, tables);
  exception_text() = std::move(answer.exception);
  if (exception != nullptr) *exception = exception_text().data();
  if (answer.code != RFC_OK) record_failure(std::move(answer.failure));
  if (answer.connection_broke) tell_error_handler("RfcReceive");
  return answer.code;
}
