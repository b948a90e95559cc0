#include "rfclib/core/error_handler.h"

namespace rfc32 {

namespace {

RfcErrorHandler& installed_handler() {
  static RfcErrorHandler handler = nullptr;
  return handler;
}

}  // namespace

void tell_error_handler(const char* operation) {
  if (RfcErrorHandler handler = installed_handler()) handler(operation);
}

}  // namespace rfc32

extern "C" void RfcEnvironment(const RfcEnvironmentRecord* environment) {
  rfc32::installed_handler() = environment != nullptr ? environment->error_handler : nullptr;
}
