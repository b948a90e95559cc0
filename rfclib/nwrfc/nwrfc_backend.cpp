// The NwRfc backend: the operations of rfc32.h through SAP's NetWeaver RFC SDK, loaded at run
// time. RfcCall keeps the call; RfcReceive describes it, invokes it and reads its answer in
// one job. The open, the receive and the close are watched when an error handler is
// installed (the handler is told when one outlasts its timeout), handed on to the library's
// thread otherwise (bounded_call.h).
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "rfclib/core/backend.h"
#include "rfclib/core/error_handler.h"
#include "rfclib/core/internal_tables.h"
#include "rfclib/nwrfc/bounded_call.h"
#include "rfclib/nwrfc/call_job.h"
#include "rfclib/nwrfc/connection_parameters.h"
#include "rfclib/nwrfc/sap_text.h"
#include "rfclib/nwrfc/sdk_errors.h"
#include "rfclib/nwrfc/sdk_library.h"
#include "rfclib/core/parameter_lists.h"
#include "rfclib/core/structures.h"

namespace rfc32 {

namespace nwrfc {

namespace {

// The longest name the SDK's descriptions hold.
constexpr std::size_t kMaxNameLength = 30;

struct PendingCall {
  CallShape shape;
  std::vector<std::string> values;
  std::vector<unsigned int> line_lengths;
};

struct OpenConnection {
  Connection* sdk_connection = nullptr;
  std::string partner;
  int call_timeout_ms = 0;
  // No more calls: the connection broke, or the SDK closed it. `released` too: RfcClose does
  // not touch it (the SDK closed it, or a job left to run may still use it).
  bool broken = false;
  bool released = false;
  std::optional<PendingCall> pending;
};

// The open, as the worker thread carries it out; left to run past its timeout, it closes the
// connection it gets itself.
struct OpenJob {
  const Sdk* sdk = nullptr;
  std::unique_ptr<ParameterBlock> parameters;
  Connection* connection = nullptr;
  ErrorInfo error{};
  std::mutex mutex;
  bool abandoned = false;

  void run() {
    Connection* opened = sdk->open_connection(parameters->data(), parameters->count(), &error);
    parameters.reset();  // the password goes with it
    std::lock_guard<std::mutex> lock(mutex);
    connection = opened;
    if (abandoned && opened != nullptr) {
      ErrorInfo ignored{};
      sdk->close_connection(opened, &ignored);
      connection = nullptr;
    }
  }
};

struct CloseJob {
  const Sdk* sdk = nullptr;
  Connection* connection = nullptr;
  int rc = -1;
  ErrorInfo error{};
};

// What a watched call does at its deadline: `before` (when given), then the timeout recorded
// and the handler told with `operation`. Empty when no handler is installed: the call is
// handed on to the library's thread then (bounded_call.h).
std::function<void()> at_deadline(ErrorRecord late, const char* operation,
                                  std::function<void()> before = {}) {
  if (error_handler() == nullptr) return {};
  return [late = std::move(late), operation, before = std::move(before)] {
    if (before) before();
    record_failure(late);
    tell_error_handler(operation);
  };
}

std::string text_of(const char* name, unsigned int length) {
  return name != nullptr ? name_of(name, length) : std::string();
}

class NwRfcBackend final : public Backend {
 public:
  explicit NwRfcBackend(const Sdk& sdk) : sdk_(sdk) {}

  RfcHandle open(const OpenRequest& request, const Timeouts& timeouts) override;
  void close(RfcHandle handle) override;
  void close_all() override;
  int call(RfcHandle handle, const char* function, const RfcParameter* exporting,
           RfcTable* tables) override;
  int receive(RfcHandle handle, RfcParameter* importing, RfcTable* tables,
              char** exception) override;

 private:
  OpenConnection* find(RfcHandle handle) {
    const auto found = connections_.find(handle);
    return found == connections_.end() ? nullptr : found->second.get();
  }
  void close_one(std::unique_ptr<OpenConnection> connection);
  int deliver(OpenConnection& connection, const CallJob& job, RfcParameter* importing,
              RfcTable* tables, char** exception);

  const Sdk& sdk_;
  std::map<RfcHandle, std::unique_ptr<OpenConnection>> connections_;
  RfcHandle last_handle_ = 0;
  std::string exception_;  // of the last receive; the caller reads it until the next one
};

RfcHandle NwRfcBackend::open(const OpenRequest& request, const Timeouts& timeouts) {
  std::string error;
  auto parameters = connection_parameters(request, error);
  if (!parameters) {
    record_failure(request_refused(request, error));
    return 0;
  }
  const std::string partner = partner_of(request);
  const std::string where = std::string(request.operation) + " partner " + partner +
                            " client " + request.client + " user " + request.user;
  auto job = std::make_shared<OpenJob>();
  job->sdk = &sdk_;
  job->parameters = std::make_unique<ParameterBlock>(*parameters);
  for (NamedValue& parameter : *parameters) wipe(parameter.value);

  const int limit_ms = timeouts.connect_ms + timeouts.call_ms;
  const ErrorRecord late = {"RFC_ERROR_TIMEOUT", "NO ANSWER",
                            "no answer to the logon within " + std::to_string(limit_ms) +
                                " ms from partner " + partner,
                            where};
  switch (run_bounded([job] { job->run(); }, limit_ms, at_deadline(late, "RfcOpen"))) {
    case Bounded::InTime:
      break;
    case Bounded::Late:
      // The handler returned; the logon ended since, but too late to be taken.
      if (job->connection != nullptr) {
        ErrorInfo ignored{};
        sdk_.close_connection(job->connection, &ignored);
      }
      return 0;
    case Bounded::Left: {
      std::lock_guard<std::mutex> lock(job->mutex);
      job->abandoned = true;
      record_failure(late);
      return 0;
    }
  }
  if (job->connection == nullptr) {
    record_failure(sdk_failure(job->error, where));
    return 0;
  }
  auto connection = std::make_unique<OpenConnection>();
  connection->sdk_connection = job->connection;
  connection->partner = partner;
  connection->call_timeout_ms = timeouts.call_ms;
  do {
    ++last_handle_;
  } while (last_handle_ == 0 || connections_.count(last_handle_) != 0);
  connections_[last_handle_] = std::move(connection);
  return last_handle_;
}

void NwRfcBackend::close_one(std::unique_ptr<OpenConnection> connection) {
  if (connection->released) return;
  auto job = std::make_shared<CloseJob>();
  job->sdk = &sdk_;
  job->connection = connection->sdk_connection;
  const std::string where = "RfcClose partner " + connection->partner;
  const ErrorRecord late = {"RFC_ERROR_TIMEOUT", "NO ANSWER",
                            "no answer to the logoff within " +
                                std::to_string(connection->call_timeout_ms) +
                                " ms from partner " + connection->partner,
                            where};
  switch (run_bounded(
      [job] { job->rc = job->sdk->close_connection(job->connection, &job->error); },
      connection->call_timeout_ms, at_deadline(late, "RfcClose"))) {
    case Bounded::InTime:
      if (job->rc != kRfcOk) record_failure(sdk_failure(job->error, where));
      return;
    case Bounded::Late:
      return;
    case Bounded::Left:
      // Without a handler, a logoff that does not answer is given up, and the run goes on.
      record_failure(late);
      return;
  }
}

void NwRfcBackend::close(RfcHandle handle) {
  const auto found = connections_.find(handle);
  if (found == connections_.end()) return;
  // Taken out first: a failure recorded on the way cannot reach it again.
  std::unique_ptr<OpenConnection> connection = std::move(found->second);
  connections_.erase(found);
  close_one(std::move(connection));
}

void NwRfcBackend::close_all() {
  std::vector<RfcHandle> handles;
  for (const auto& entry : connections_) handles.push_back(entry.first);
  for (RfcHandle handle : handles) close(handle);
}

int NwRfcBackend::call(RfcHandle handle, const char* function, const RfcParameter* exporting,
                       RfcTable* tables) {
  OpenConnection* connection = find(handle);
  if (connection == nullptr) return refuse_call("RfcCall", "no open connection with this handle");
  if (connection->broken) return refuse_broken_connection(connection->partner, "RfcCall");
  if (function == nullptr || *function == '\0') return refuse_call("RfcCall", "no function named");
  if (connection->pending) return refuse_call("RfcCall", "the call before still waits for RfcReceive");
  PendingCall pending;
  pending.shape.function = function;
  for (std::size_t i = 0; exporting != nullptr && exporting[i].name != nullptr; ++i) {
    if (i == kMaxListEntries) return refuse_call("RfcCall", "the exporting list has no end");
    const RfcParameter& parameter = exporting[i];
    const std::string name = text_of(parameter.name, parameter.name_length);
    if (parameter.type != RFC_TYPE_CHAR && parameter.type != RFC_TYPE_NUM)
      return refuse_call("RfcCall", "exporting value " + name +
                                        " is no character or numeric text, which is all this "
                                        "backend sends");
    if (parameter.length == 0 || parameter.value == nullptr)
      return refuse_call("RfcCall", "parameter " + name + " has no value");
    if (name.size() > kMaxNameLength)
      return refuse_call("RfcCall", "parameter name " + name + " is longer than 30 characters");
    pending.shape.exporting.push_back({name, parameter.type, parameter.length});
    pending.values.emplace_back(static_cast<const char*>(parameter.value), parameter.length);
  }
  for (std::size_t i = 0; tables != nullptr && tables[i].name != nullptr; ++i) {
    if (i == kMaxListEntries) return refuse_call("RfcCall", "the table list has no end");
    const RfcTable& entry = tables[i];
    const std::string name = text_of(entry.name, entry.name_length);
    if (!table_alive(entry.table))
      return refuse_call("RfcCall", "table " + name + " is no open internal table");
    const Structure* line = find_structure(entry.line_type);
    if (line == nullptr)
      return refuse_call("RfcCall", "table " + name + " names no installed line structure");
    for (const StructureElement& element : line->elements)
      if (element.type != RFC_TYPE_CHAR && element.type != RFC_TYPE_NUM)
        return refuse_call("RfcCall", "structure " + line->name + " has element " +
                                          element.name +
                                          " of neither character nor numeric text");
    if (line->length > table_line_length(entry.table))
      return refuse_call("RfcCall", "the lines of table " + name + " are shorter than " +
                                        line->name);
    if (!table_lines(entry.table).empty())
      return refuse_call("RfcCall", "table " + name +
                                        " has lines; this backend sends tables without lines");
    if (name.size() > kMaxNameLength)
      return refuse_call("RfcCall", "table name " + name + " is longer than 30 characters");
    pending.shape.tables.push_back({name, *line});
    pending.line_lengths.push_back(table_line_length(entry.table));
  }
  connection->pending = std::move(pending);
  return RFC_OK;
}

int NwRfcBackend::receive(RfcHandle handle, RfcParameter* importing, RfcTable* tables,
                          char** exception) {
  OpenConnection* connection = find(handle);
  if (connection == nullptr)
    return refuse_call("RfcReceive", "no open connection with this handle");
  if (connection->broken) return refuse_broken_connection(connection->partner, "RfcReceive");
  if (!connection->pending) return refuse_call("RfcReceive", "no call to receive");

  auto job = std::make_shared<CallJob>();
  for (std::size_t i = 0; importing != nullptr && importing[i].name != nullptr; ++i) {
    if (i == kMaxListEntries) return refuse_call("RfcReceive", "the importing list has no end");
    const RfcParameter& parameter = importing[i];
    const std::string name = text_of(parameter.name, parameter.name_length);
    const bool integer = parameter.type == RFC_TYPE_INT && parameter.length == 4;
    const bool text = (parameter.type == RFC_TYPE_CHAR || parameter.type == RFC_TYPE_NUM) &&
                      parameter.length > 0;
    if (!integer && !text)
      return refuse_call("RfcReceive", "importing value " + name +
                                           " is neither a 4-byte integer nor a text");
    if (parameter.value == nullptr)
      return refuse_call("RfcReceive", "parameter " + name + " has no value");
    if (name.size() > kMaxNameLength)
      return refuse_call("RfcReceive", "parameter name " + name + " is longer than 30 characters");
    job->shape.importing.push_back({name, parameter.type, parameter.length});
  }
  PendingCall pending = std::move(*connection->pending);
  connection->pending.reset();
  job->sdk = &sdk_;
  job->connection = connection->sdk_connection;
  job->shape.function = pending.shape.function;
  job->shape.exporting = std::move(pending.shape.exporting);
  job->shape.tables = std::move(pending.shape.tables);
  job->exporting_values = std::move(pending.values);
  job->line_lengths = std::move(pending.line_lengths);

  const ErrorRecord late = {"RFC_ERROR_TIMEOUT", "NO ANSWER",
                            "no answer to " + job->shape.function + " within " +
                                std::to_string(connection->call_timeout_ms) +
                                " ms from partner " + connection->partner,
                            "RfcReceive partner " + connection->partner};
  // The SDK still waits on a connection whose call is late: it is never touched again. (It
  // is marked so before the handler is told, which may close every connection.)
  const auto give_up = [connection] {
    connection->broken = true;
    connection->released = true;
  };
  switch (run_bounded([job] { run_call(*job); }, connection->call_timeout_ms,
                      at_deadline(late, "RfcReceive", give_up))) {
    case Bounded::InTime:
      return deliver(*connection, *job, importing, tables, exception);
    case Bounded::Late:
      // The handler returned, and may have closed the connection: it is not used here.
      return RFC_FAILURE;
    case Bounded::Left:
      give_up();
      record_failure(late);
      tell_error_handler("RfcReceive");
      return RFC_FAILURE;
  }
  return RFC_FAILURE;
}

int NwRfcBackend::deliver(OpenConnection& connection, const CallJob& job,
                          RfcParameter* importing, RfcTable* tables, char** exception) {
  const std::string where =
      "RfcReceive partner " + connection.partner + " function " + job.shape.function;
  exception_.clear();
  if (exception != nullptr) *exception = exception_.data();
  if (job.stage != CallJob::Stage::Invoke && job.stage != CallJob::Stage::Done) {
    // A failure of the library's own work around the call: the connection stays as it is.
    ErrorRecord failure = sdk_failure(job.error, where);
    if (!job.problem.empty()) failure = {"RFC_ERROR_PROGRAM", "INVALID ANSWER", job.problem, where};
    record_failure(std::move(failure));
    return RFC_FAILURE;
  }
  if (job.stage == CallJob::Stage::Invoke) {
    const CallOutcome outcome = call_outcome(job.rc, job.error.group);
    ErrorRecord failure = call_failure(job.shape.function, outcome, job.error, where);
    if (outcome.key_is_exception) exception_ = exception_text(job.error);
    if (exception != nullptr) *exception = exception_.data();
    if (outcome.connection_closed) {
      connection.broken = true;
      connection.released = true;
    }
    record_failure(std::move(failure));
    if (outcome.connection_broken) tell_error_handler("RfcReceive");
    return outcome.code;
  }
  for (std::size_t t = 0; t < job.shape.tables.size(); ++t) {
    for (std::size_t i = 0; tables != nullptr && tables[i].name != nullptr && i < kMaxListEntries;
         ++i) {
      // Lines go only to the caller's table of that name that is still what it was.
      if (text_of(tables[i].name, tables[i].name_length) == job.shape.tables[t].name &&
          table_line_length(tables[i].table) == job.line_lengths[t])
        replace_lines(tables[i].table, job.table_lines[t]);
    }
  }
  for (std::size_t i = 0; i < job.shape.importing.size(); ++i) {
    const std::string& value = job.importing_values[i];
    std::memcpy(importing[i].value, value.data(), value.size());
  }
  return RFC_OK;
}

}  // namespace

}  // namespace nwrfc

std::unique_ptr<Backend> make_nwrfc_backend(const LibrarySettings& settings,
                                            ErrorRecord& failure) {
  nwrfc::start_worker();
  const nwrfc::Sdk* sdk = nwrfc::load_sdk(settings.nwrfc_library, failure);
  if (sdk == nullptr) return nullptr;
  return std::make_unique<nwrfc::NwRfcBackend>(*sdk);
}

}  // namespace rfc32
