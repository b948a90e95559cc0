// The NwRfc backend: connections through SAP's NetWeaver RFC SDK, loaded at run time, at the
// first open. RfcCall keeps the call; RfcReceive describes it, invokes it and reads its
// answer in one job. The load, the open, the receive and the close each run on the library's
// thread, and the caller waits for them at most until their deadline (bounded_call.h): a
// late open fails, a late call fails as a broken connection (the shared layer tells the
// error handler, on the caller's thread), a late close is given up.
#include <memory>
#include <mutex>
#include <utility>

#include "rfclib/core/backend.h"
#include "rfclib/core/error_texts.h"
#include "base/secret.h"
#include "rfclib/nwrfc/bounded_call.h"
#include "rfclib/nwrfc/call_job.h"
#include "rfclib/nwrfc/connection_parameters.h"
#include "rfclib/nwrfc/sdk_description.h"
#include "rfclib/nwrfc/sdk_errors.h"
#include "rfclib/nwrfc/sdk_library.h"

namespace rfc32 {

namespace nwrfc {

namespace {

// What the SDK's descriptions and calls can carry: character and numeric values, tables of
// installed structures of character and numeric fields, sent without lines, names as long as
// the SDK's descriptions hold.
constexpr CallLimits kSdkLimits{.text_exporting_only = true,
                                .longest_name = 30,
                                .text_line_structures = true,
                                .tables_without_lines = true};

// The open, as the worker thread carries it out. A connection it gets after its caller gave
// up on it is closed: by the job, when it ends after it was abandoned, else by the caller.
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

// Closes the job's connection on the library's thread, waiting for it at most `timeout_ms`.
Bounded close_within(std::shared_ptr<CloseJob> job, int timeout_ms) {
  return run_bounded([job] { job->rc = job->sdk->close_connection(job->connection, &job->error); },
                     deadline_in(timeout_ms));
}

// A connection the SDK opened. Once it is marked broken (the SDK closed it, or a job left to
// run may still use it), nothing touches it again: RfcClose leaves it alone.
class SdkConnection final : public rfc32::Connection {
 public:
  SdkConnection(const Sdk& sdk, nwrfc::Connection* handle, std::string partner,
                int call_timeout_ms)
      : rfc32::Connection(std::move(partner)),
        sdk_(sdk),
        handle_(handle),
        call_timeout_ms_(call_timeout_ms) {}

  CallLimits call_limits() const override { return kSdkLimits; }
  // The call is made, described and all, when its answer is asked for.
  Expected<void> send(const CallRequest&) override { return {}; }
  Answer receive(const CallRequest& call, const std::vector<Field>& importing) override;
  void log_off() override;

 private:
  Answer answer_of(const CallJob& job);

  const Sdk& sdk_;
  nwrfc::Connection* handle_;  // the SDK's (inside this class, Connection names the base)
  int call_timeout_ms_;
};

Answer SdkConnection::receive(const CallRequest& call, const std::vector<Field>& importing) {
  auto job = std::make_shared<CallJob>();
  job->sdk = &sdk_;
  job->connection = handle_;
  job->shape.function = call.function;
  job->shape.importing = importing;
  for (const ExportingValue& value : call.exporting) {
    job->shape.exporting.push_back(value.field);
    job->exporting_values.push_back(value.bytes);
  }
  for (const CallTable& table : call.tables) {
    job->shape.tables.push_back({table.name, *table.line});
    job->line_lengths.push_back(table.line_length);
  }

  const Bounded run = run_bounded([job] { run_call(*job); }, deadline_in(call_timeout_ms_));
  if (run.outcome == Bounded::InTime) return answer_of(*job);
  if (run.outcome == Bounded::Failed) {
    // Not made, or not to its end by the library's fault: the connection stays as it is.
    return failed_answer(library_failure(call.function, run.failure,
                                         where("RfcReceive") + " function " + call.function),
                         false);
  }
  // The SDK still waits on the connection: it is never touched again.
  mark_broken();
  return failed_answer(no_answer(call.function, call_timeout_ms_, partner(), where("RfcReceive")),
                       true);
}

Answer SdkConnection::answer_of(const CallJob& job) {
  const std::string at = where("RfcReceive") + " function " + job.shape.function;
  if (job.stage != CallJob::Stage::Invoke && job.stage != CallJob::Stage::Done) {
    // A failure of the library's own work around the call: the connection stays as it is.
    return failed_answer(job.problem.empty() ? sdk_failure(job.error, at)
                                             : invalid_answer(job.problem, at),
                         false);
  }
  Answer answer;
  if (job.stage == CallJob::Stage::Invoke) {
    const CallOutcome outcome = call_outcome(job.rc, job.error.group);
    answer.code = outcome.code;
    if (outcome.key_is_exception) answer.exception = exception_text(job.error);
    answer.failure = call_failure(job.shape.function, outcome, job.error, at);
    if (outcome.connection_closed) mark_broken();
    answer.connection_broke = outcome.connection_broken;
    return answer;
  }
  for (std::size_t i = 0; i < job.shape.importing.size(); ++i)
    answer.importing.push_back({job.shape.importing[i].name, job.importing_values[i]});
  for (std::size_t t = 0; t < job.shape.tables.size(); ++t)
    answer.tables.push_back({job.shape.tables[t].name, job.line_lengths[t], job.table_lines[t]});
  return answer;
}

void SdkConnection::log_off() {
  auto job = std::make_shared<CloseJob>(CloseJob{&sdk_, handle_});
  const Bounded run = close_within(job, call_timeout_ms_);
  if (run.outcome == Bounded::InTime) {
    if (job->rc != kRfcOk) record_failure(sdk_failure(job->error, where("RfcClose")));
    return;
  }
  if (run.outcome == Bounded::Failed) {
    record_failure(library_failure("the logoff", run.failure, where("RfcClose")));
    return;
  }
  // A logoff that does not answer is given up, and the run goes on.
  record_failure(no_answer("the logoff", call_timeout_ms_, partner(), where("RfcClose")));
}

class NwRfcBackend final : public Backend {
 public:
  explicit NwRfcBackend(std::string library) : library_(std::move(library)) {}

  std::shared_ptr<rfc32::Connection> open(const OpenRequest& request,
                                          const Timeouts& timeouts) override;
  std::string description(const Timeouts& timeouts) override {
    return "Backend: NwRfc\n" + describe_sdk(library_, timeouts);
  }

 private:
  std::string library_;  // NwRfcLibrary
};

std::shared_ptr<rfc32::Connection> NwRfcBackend::open(const OpenRequest& request,
                                                      const Timeouts& timeouts) {
  // One deadline for all the logon waits on: the SDK's load (at the first open) and the
  // logon itself.
  const Deadline deadline = deadline_in(timeouts.connect_ms + timeouts.call_ms);
  ErrorRecord failure;
  const LoadedSdk* loaded = load_sdk(library_, deadline, failure);
  if (loaded == nullptr) {
    failure.internal_status = request.operation;
    record_failure(std::move(failure));
    return nullptr;
  }
  const Sdk& sdk = loaded->functions;
  std::string error;
  auto parameters = connection_parameters(request, error);
  if (!parameters) {
    record_failure(request_refused(request, error));
    return nullptr;
  }
  const std::string partner = partner_of(request);
  const std::string where = logon_status(request, partner);
  auto job = std::make_shared<OpenJob>();
  job->sdk = &sdk;
  job->parameters = std::make_unique<ParameterBlock>(*parameters);
  for (NamedValue& parameter : *parameters) kolvameno::wipe(parameter.value);

  const Bounded run = run_bounded([job] { job->run(); }, deadline);
  if (run.outcome == Bounded::Failed) {
    record_failure(library_failure("the logon", run.failure, where));
    return nullptr;
  }
  if (run.outcome == Bounded::Left) {
    Connection* late = nullptr;
    {
      std::lock_guard<std::mutex> lock(job->mutex);
      job->abandoned = true;
      // The open may have ended between the wait's end and now: then its connection is
      // here, and the job no longer closes it.
      std::swap(late, job->connection);
    }
    if (late != nullptr)
      close_within(std::make_shared<CloseJob>(CloseJob{&sdk, late}), timeouts.call_ms);
    record_failure(no_answer("the logon", deadline.timeout_ms, partner, where));
    return nullptr;
  }
  if (job->connection == nullptr) {
    record_failure(sdk_failure(job->error, where));
    return nullptr;
  }
  return std::make_shared<SdkConnection>(sdk, job->connection, partner, timeouts.call_ms);
}

}  // namespace

}  // namespace nwrfc

std::unique_ptr<Backend> make_nwrfc_backend(const LibrarySettings& settings) {
  return std::make_unique<nwrfc::NwRfcBackend>(settings.nwrfc_library);
}

}  // namespace rfc32
