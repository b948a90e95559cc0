// The backends of the library: what opens the connections that the operations of rfc32.h
// talk to a system on. The simulator backend speaks the protocol of docs/protocol.md to
// sapsim; the NwRfc backend goes through SAP's NetWeaver RFC SDK, loaded at run time.
// Rfc32.cfg chooses one for the process (Backend=), at its first open or description, and
// nothing above the library knows which one runs.
//
// The shared layer (rfclib/core/) holds all that the two have in common: the handle table
// (connection_table.h), the checks and refusals of a call and the walking of its lists
// (parameter_lists.h), the error texts (error_texts.h). A backend holds its transport alone:
// it opens a connection (connection.h), which sends a call, waits for its answer and logs
// off.
//
// Every backend keeps the library's promises: a failure sets the last error and appends its
// block to the trace (last_error.h), no password is written anywhere, no wait outlasts the
// timeouts of Rfc32.cfg, and a connection that breaks during a call is reported to the
// installed error handler (error_handler.h) with the operation's name.
#pragma once

#include <memory>
#include <string>

#include "rfclib/core/connection.h"
#include "rfclib/core/connection_table.h"
#include "rfclib/core/expected.h"
#include "rfclib/core/library_settings.h"
#include "rfclib/core/open_request.h"

namespace rfc32 {

class Backend {
 public:
  virtual ~Backend() = default;

  // Routes `request`, connects and logs on: the open connection, or null when that fails.
  // The backend records the failure itself (the last error and the trace say why): each of
  // its steps (the route, the message server, the connection, the logon) fails in words of
  // its own.
  virtual std::shared_ptr<Connection> open(const OpenRequest& request,
                                           const Timeouts& timeouts) = 0;

  // The backend in words, for people (RfcLibraryDescription): lines, each ending in "\n",
  // the first "Backend: " and its name. Opens no connection; what it needs to know for the
  // rest (the NwRfc backend loads the SDK) takes at most as long as an open would.
  virtual std::string description(const Timeouts& timeouts) = 0;
};

// The backend the settings choose, made at its first use and kept for the process.
Backend& chosen_backend(const LibrarySettings& settings);

// The connections open in this process, on the chosen backend.
ConnectionTable& open_connections();

// For tests: closes every connection and forgets the backend and the handles handed out, so
// that the next open chooses anew (after override_settings()), as at the process's start.
void reset_backend();

// The backends, made by chosen_backend(). The NwRfc backend loads the SDK at its first open
// (at most once for the process), within that open's deadline; when it cannot, every open
// fails with the reason.
std::unique_ptr<Backend> make_simulator_backend();
std::unique_ptr<Backend> make_nwrfc_backend(const LibrarySettings& settings);

}  // namespace rfc32
