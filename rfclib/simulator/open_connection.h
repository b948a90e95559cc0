// Opening a connection of the simulator backend: the route of the request (through the
// message server for a load-balanced logon), the connection within the connect timeout, and
// the logon within the call timeout.
#pragma once

#include <memory>

#include "rfclib/core/connection.h"
#include "rfclib/core/library_settings.h"
#include "rfclib/core/open_request.h"

namespace rfc32::simulator {

// The logged-on connection; null when that fails (the last error and the trace say why).
std::shared_ptr<Connection> open_connection(const OpenRequest& request, const Timeouts& timeouts);

}  // namespace rfc32::simulator
