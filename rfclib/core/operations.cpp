// The operations of rfc32.h that open and close connections: the open builds its request,
// the backend that Rfc32.cfg chooses opens it (backend.h), the handle table keeps it.
#include "rfc32.h"
#include "rfclib/core/backend.h"
#include "rfclib/core/error_texts.h"
#include "rfclib/core/last_error.h"
#include "rfclib/core/library_settings.h"
#include "rfclib/core/open_request.h"

namespace rfc32 {

namespace {

void fill_error_info(RfcErrorInfo* error_info) {
  // The structure is blanked first because RfcLastError writes nothing when no failure is
  // recorded; the caller then sees empty fields, not old contents.
  if (error_info == nullptr) return;
  *error_info = RfcErrorInfo{};
  RfcLastError(error_info);
}

// Settings are asked for at every open, so an invalid settings file fails each one with its
// reason. A backend that returns no connection gives handle 0, and only a real connection enters
// the handle table.
RfcHandle open_request(const OpenRequest& request) {
  std::string settings_error;
  const auto settings = current_settings(settings_error);
  if (!settings) {
    record_failure(settings_refused(settings_error, request.operation));
    return 0;
  }
  std::shared_ptr<Connection> connection =
      chosen_backend(*settings).open(request, settings->timeouts);
  return connection ? open_connections().add(std::move(connection)) : 0;
}

}  // namespace

}  // namespace rfc32

extern "C" RfcHandle RfcOpen(const RfcOpenOptions* options) {
  using namespace rfc32;
  auto request = request_from_options(options);
  if (!request) {
    record_failure(std::move(request.error()));
    return 0;
  }
  return open_request(*request);
}

extern "C" RfcHandle RfcOpenEx(const char* connect_string, RfcErrorInfo* error_info) {
  using namespace rfc32;
  auto request = request_from_connect_string(connect_string);
  if (!request) {
    record_failure(std::move(request.error()));
    fill_error_info(error_info);
    return 0;
  }
  const RfcHandle handle = open_request(*request);
  // Filled on failure only; after a successful open the caller's structure is as it was.
  if (handle == 0) fill_error_info(error_info);
  return handle;
}

extern "C" void RfcClose(RfcHandle handle) {
  // Handle 0 stands for all connections here, although the opens also return 0 when they fail.
  if (handle == 0)
    rfc32::open_connections().close_all();
  else
    rfc32::open_connections().close(handle);
}
