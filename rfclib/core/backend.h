// The backends of the library: what carries out the operations of rfc32.h that talk to a
// system. The simulator backend speaks the protocol of docs/protocol.md to sapsim; the NwRfc
// backend goes through SAP's NetWeaver RFC SDK, loaded at run time. Rfc32.cfg chooses one for
// the process (Backend=), at its first open; the operations of rfc32.h hand their calls to
// it, and nothing above the library knows which one runs.
//
// Every backend keeps the library's promises: a failure sets the last error and appends its
// block to the trace (last_error.h), no password is written anywhere, no wait outlasts the
// timeouts of Rfc32.cfg, and a connection that breaks during a call is reported to the
// installed error handler (error_handler.h) with the operation's name.
#pragma once

#include <memory>
#include <string>

#include "rfc32.h"
#include "rfclib/core/last_error.h"
#include "rfclib/core/library_settings.h"
#include "rfclib/core/open_request.h"

namespace rfc32 {

class Backend {
 public:
  virtual ~Backend() = default;

  // Opens and logs on; 0 when that fails (the last error and the trace say why).
  virtual RfcHandle open(const OpenRequest& request, const Timeouts& timeouts) = 0;

  // Logs off and closes one connection; an unknown handle is ignored.
  virtual void close(RfcHandle handle) = 0;

  // Closes every connection of the process.
  virtual void close_all() = 0;

  // RfcCall and RfcReceive on a connection of this backend (rfc32.h).
  virtual int call(RfcHandle handle, const char* function, const RfcParameter* exporting,
                   RfcTable* tables) = 0;
  virtual int receive(RfcHandle handle, RfcParameter* importing, RfcTable* tables,
                      char** exception) = 0;
};

// The backend the settings choose, made at its first use and kept for the process; null,
// with `failure` (key, status, message), when it cannot be had: the NwRfc backend whose SDK
// cannot be loaded. The failure is the same at every later call.
Backend* chosen_backend(const LibrarySettings& settings, ErrorRecord& failure);

// The backend made so far; null before the first open.
Backend* active_backend();

// For tests: closes every connection and forgets the backend, so that the next open chooses
// anew (after override_settings()).
void reset_backend();

// The backends, made by chosen_backend(). The NwRfc backend loads the SDK (at most once for
// the process); null, with `failure`, when it cannot.
std::unique_ptr<Backend> make_simulator_backend();
std::unique_ptr<Backend> make_nwrfc_backend(const LibrarySettings& settings, ErrorRecord& failure);

}  // namespace rfc32
