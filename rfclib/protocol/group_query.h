// Asking a message server which server of a logon group to log on to: the exchange of a
// load-balanced logon, as every client of sapsim makes it.
#pragma once

#include <cstdint>
#include <string>

#include "base/platform/socket.h"
#include "rfclib/protocol/frame.h"
#include "rfclib/protocol/messages.h"

namespace kolvameno::protocol {

struct GroupQueryOutcome {
  enum class Status {
    Found,       // `server` is the one to log on to
    Refused,     // the message server said no: `refusal`
    NotReached,  // no connection to the message server: `error` (kTimedOut when late)
    NoAnswer,    // no usable answer: `read_status` and `error` (Ok: an answer of no use)
  };
  Status status = Status::NoAnswer;
  GroupServer server;
  LogonRefused refusal;
  ReadStatus read_status = ReadStatus::Ok;
  platform::SocketError error;
};

// Connects to the message server at `host`:`port`, asks `query` and reads the answer, all
// within `timeout_ms`.
GroupQueryOutcome ask_message_server(const std::string& host, std::uint16_t port,
                                     const GroupQuery& query, int timeout_ms);

}  // namespace kolvameno::protocol
