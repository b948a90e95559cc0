// The open connections of the process, by handle, whichever backend opened them.
//
// Handles count from 1, never 0, and none is handed out again while its connection is open.
// A connection is taken out of the table before it is closed, so that a failure on the way
// cannot reach it again. A call holds the connection it found while it runs: an error
// handler that closes every connection during the call takes it out of the table but does
// not pull it away under the call.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "rfc32.h"
#include "rfclib/core/connection.h"

namespace rfc32 {

class ConnectionTable {
 public:
  // Registers an open connection; its handle.
  RfcHandle add(std::shared_ptr<Connection> connection);

  // The connection of `handle`; null for 0, an unknown or a closed handle.
  std::shared_ptr<Connection> find(RfcHandle handle) const;

  // Takes one connection out and logs it off, unless it broke; an unknown handle is ignored.
  void close(RfcHandle handle);
  // The same for every connection.
  void close_all();

 private:
  std::map<RfcHandle, std::shared_ptr<Connection>> connections_;
  RfcHandle last_ = 0;
};

}  // namespace rfc32
