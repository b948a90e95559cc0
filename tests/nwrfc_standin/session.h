// The stand-in's connections: the SDK's open, invoke and close carried out over the protocol
// of docs/protocol.md to sapsim, answered with the error patterns the SDK documents.
//
//   what happens                         code (group)                    key / message
//   a parameter for the host missing     RFC_INVALID_PARAMETER (5)       "Parameter ASHOST, ..."
//   partner or message server not there  RFC_COMMUNICATION_FAILURE (4)   network report
//   message server refuses the group     RFC_COMMUNICATION_FAILURE (4)   network report
//   logon refused                        RFC_LOGON_FAILURE (3)           the system's words
//   call: failure TEXT                   RFC_EXTERNAL_FAILURE (5)        TEXT
//   call: exception NAME                 RFC_ABAP_EXCEPTION (1)          NAME / " Number:000"
//   call: system-exception TEXT          RFC_ABAP_RUNTIME_FAILURE (2)    TEXT / TEXT; closed
//   call: abap-message T ID NR TEXT      RFC_ABAP_MESSAGE (2)            TEXT / TEXT, message
//                                                                        class, type, number;
//                                                                        closed
//   call: return-code N                  RFC_UNKNOWN_ERROR (5)           "... return code N"
//   connection dropped during a call     RFC_COMMUNICATION_FAILURE (4)   network report; closed
//
// A network report is the SDK's multi-line text: LOCATION, ERROR (what failed), TIME, ...
// A system that never answers is waited for without end, as the SDK does.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/platform/socket.h"
#include "interface.h"
#include "model.h"
#include "rfclib/protocol/frame.h"

namespace standin {

using Parameters = std::vector<std::pair<std::string, std::string>>;

struct Connection {
  kolvameno::platform::Socket socket;
  kolvameno::protocol::FrameReader reader;
  std::string partner;  // host:port
  bool closed = false;  // the partner closed it, or a failure ended it
};

// Opens and logs on as `parameters` say (names in any case); null, with `error`, on failure.
Connection* open_connection(const Parameters& parameters, ErrorInfo* error);

// Calls the function `function` holds; its export parameters and tables take the answer.
int invoke(Connection& connection, DataContainer& function, ErrorInfo* error);

// Logs off (when the connection still works) and frees it.
void close_connection(Connection* connection);

}  // namespace standin
