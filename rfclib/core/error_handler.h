// The error handler that RfcEnvironment installs: told the operation's name when a
// connection breaks or stops answering during a call.
#pragma once

#include "rfc32.h"

namespace rfc32 {

// Calls the installed handler, if any, with `operation`. The sensor's handler does not
// return; when one does, so does this.
[[gnu::cold]] void tell_error_handler(const char* operation);

}  // namespace rfc32
