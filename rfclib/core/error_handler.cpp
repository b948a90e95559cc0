#include "rfclib/core/error_handler.h"

#include "rfclib/core/last_error.h"

namespace rfc32 {

namespace {

RfcErrorHandler& installed_handler() {
  static RfcErrorHandler handler = nullptr;
  return handler;
}

}  // namespace

RfcErrorHandler error_handler() { return installed_handler(); }

void tell_error_handler(const char* operation) {
  if (RfcErrorHandler handler = installed_handler()) handler(operation);
}

int refuse_broken_connection(const std::string& partner, const char* operation) {
  record_failure({"RFC_ERROR_COMMUNICATION", "CONNECTION BROKEN",
                  "connection broken already, partner " + partner,
                  std::string(operation) + " partner " + partner});
  tell_error_handler(operation);
  return RFC_FAILURE;
}

}  // namespace rfc32

extern "C" void RfcEnvironment(const RfcEnvironmentRecord* environment) {
  rfc32::installed_handler() = environment != nullptr ? environment->error_handler : nullptr;
}
