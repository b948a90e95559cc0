// An open connection: what the shared layer keeps of it (its partner, whether it broke, the
// call RfcCall kept for RfcReceive) and what its backend's transport does on it (send a call,
// wait for the answer, log off). Each backend derives its connection from this one.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rfclib/core/expected.h"
#include "rfclib/core/remote_call.h"

namespace rfc32 {

class Connection {
 public:
  explicit Connection(std::string partner) : partner_(std::move(partner)) {}
  virtual ~Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The partner in messages: "host:port", or as the backend names it.
  const std::string& partner() const { return partner_; }
  // The internal status of a failure of `operation` on this connection: "RfcReceive partner
  // 127.0.0.1:3300".
  std::string where(const char* operation) const {
    return std::string(operation) + " partner " + partner_;
  }

  // No more calls: the connection broke, its partner closed it or a call on it was given up.
  // A later call on it fails at once, and RfcClose sends no logoff. The transport marks it,
  // the moment it knows (before the error handler is told, which may close every
  // connection).
  bool broken() const { return broken_; }
  void mark_broken() { broken_ = true; }

  // The call RfcCall sent (or kept), until RfcReceive takes it.
  bool call_pending() const { return pending_.has_value(); }
  void keep_call(CallRequest call) { pending_ = std::move(call); }
  CallRequest take_call() {
    CallRequest call = std::move(*pending_);
    pending_.reset();
    return call;
  }

  // What this connection's calls cannot carry; nothing beyond what every call must be unless
  // the backend says so.
  virtual CallLimits call_limits() const { return {}; }

  // Sends `call`, which the shared checks passed. A failure is a refusal of the call when the
  // connection is as it was; when the transport marked the connection broken, it failed with
  // it (the shared layer records the failure and tells the error handler).
  virtual Expected<void> send(const CallRequest& call) = 0;

  // Waits for the answer to `call`, within the call timeout, and brings back the values of
  // `importing` the system sent and the lines of its tables.
  virtual Answer receive(const CallRequest& call, const std::vector<Field>& importing) = 0;

  // Logs off, within the call timeout; only for a connection that is not broken. A failure
  // of the logoff is the transport's to record: the close goes on.
  virtual void log_off() = 0;

 private:
  std::string partner_;
  bool broken_ = false;
  std::optional<CallRequest> pending_;
};

}  // namespace rfc32
