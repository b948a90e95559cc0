// The operations of rfc32.h that talk to a system: the open builds its request, the backend
// that Rfc32.cfg chooses carries it out (backend.h).
#include "rfc32.h"
#include "rfclib/core/backend.h"
#include "rfclib/core/last_error.h"
#include "rfclib/core/library_settings.h"
#include "rfclib/core/open_request.h"
#include "rfclib/core/parameter_lists.h"

namespace rfc32 {

namespace {

void fill_error_info(RfcErrorInfo* error_info) {
  if (error_info == nullptr) return;
  *error_info = RfcErrorInfo{};
  RfcLastError(error_info);
}

RfcHandle open_request(const OpenRequest& request) {
  std::string settings_error;
  const auto settings = current_settings(settings_error);
  if (!settings) {
    record_failure({"RFC_ERROR_CONFIGURATION", "INVALID SETTINGS", settings_error,
                    request.operation});
    return 0;
  }
  ErrorRecord failure;
  Backend* backend = chosen_backend(*settings, failure);
  if (backend == nullptr) {
    failure.internal_status = request.operation;
    record_failure(std::move(failure));
    return 0;
  }
  return backend->open(request, settings->timeouts);
}

}  // namespace

}  // namespace rfc32

extern "C" RfcHandle RfcOpen(const RfcOpenOptions* options) {
  using namespace rfc32;
  ErrorRecord failure;
  const auto request = request_from_options(options, failure);
  if (!request) {
    record_failure(std::move(failure));
    return 0;
  }
  return open_request(*request);
}

extern "C" RfcHandle RfcOpenEx(const char* connect_string, RfcErrorInfo* error_info) {
  using namespace rfc32;
  ErrorRecord failure;
  const auto request = request_from_connect_string(connect_string, failure);
  if (!request) {
    record_failure(std::move(failure));
    fill_error_info(error_info);
    return 0;
  }
  const RfcHandle handle = open_request(*request);
  if (handle == 0) fill_error_info(error_info);
  return handle;
}

extern "C" void RfcClose(RfcHandle handle) {
  rfc32::Backend* backend = rfc32::active_backend();
  if (backend == nullptr) return;
  if (handle == 0)
    backend->close_all();
  else
    backend->close(handle);
}

extern "C" int RfcCall(RfcHandle handle, const char* function, const RfcParameter* exporting,
                       RfcTable* tables) {
  rfc32::Backend* backend = rfc32::active_backend();
  if (backend == nullptr) return rfc32::refuse_call("RfcCall", "no open connection with this handle");
  return backend->call(handle, function, exporting, tables);
}

extern "C" int RfcReceive(RfcHandle handle, RfcParameter* importing, RfcTable* tables,
                          char** exception) {
  // An empty exception text until the backend has one: the caller never finds its pointer
  // left unset, whatever the call fails of (a broken connection, an unknown handle).
  static char no_exception[1] = "";
  if (exception != nullptr) *exception = no_exception;
  rfc32::Backend* backend = rfc32::active_backend();
  if (backend == nullptr)
    return rfc32::refuse_call("RfcReceive", "no open connection with this handle");
  return backend->receive(handle, importing, tables, exception);
}
