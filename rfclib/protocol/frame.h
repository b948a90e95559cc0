// Frames: the units both sides send. A frame is a 4-byte big-endian payload length, a 1-byte
// frame type and the payload. See docs/protocol.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/platform/socket.h"

namespace kolvameno::protocol {

enum class FrameType : std::uint8_t {
  Logon = 1,          // client: logon data
  LogonAccepted = 2,  // server: the logon holds
  LogonRefused = 3,   // server: why not
  Call = 4,           // client: a remote function call
  Result = 5,         // server: the call's answer
  Logoff = 6,         // client: ends the session
  LogoffDone = 7,     // server: session ended
  GroupQuery = 8,     // client to a message server: which server for this logon group?
  GroupServer = 9,    // message server: that one (or LogonRefused)
};

inline constexpr std::size_t kHeaderBytes = 5;
// The largest payload either side accepts; a longer one is a malformed frame.
inline constexpr std::size_t kMaxPayloadBytes = 4u << 20;

struct Frame {
  FrameType type = FrameType::Logon;
  std::string payload;
};

// The bytes of a whole frame (header and payload), to be sent in one piece.
std::string frame_bytes(FrameType type, std::string_view payload);

enum class ReadStatus {
  Ok,
  Closed,     // the peer closed the connection (before a whole frame)
  TimedOut,   // no whole frame within the time limit
  Malformed,  // an unknown frame type or a payload over kMaxPayloadBytes
  Failed,     // the connection failed (see the error)
  Woken,      // the wake socket became readable first
};

// Reads frames from one connection, keeping what arrived beyond the frame for the next one.
// The buffer grows only with bytes that really arrived, so a forged length costs nothing, and
// a buffer grown for a large frame is given back once that frame is taken.
class FrameReader {
 public:
  FrameReader() = default;
  // A reader that asks `admit` before it takes in the body of a frame whose payload is longer
  // than `large_bytes` (once for each such frame; `admit` may wait): a server that bounds its
  // memory lets large frames in one at a time. A refusal ends the read as Woken.
  FrameReader(std::size_t large_bytes, std::function<bool()> admit)
      : large_bytes_(large_bytes), admit_(std::move(admit)) {}

  // Waits at most `timeout_ms` (negative: no limit) for the next whole frame. With a wake
  // socket, gives up as soon as that one becomes readable.
  ReadStatus read(const platform::Socket& socket, int timeout_ms, Frame& frame,
                  platform::SocketError& error, const platform::Socket* wake = nullptr);

 private:
  // Whether the buffer holds a whole frame; sets `malformed` for a header that can never be.
  bool take_frame(Frame& frame, bool& malformed);
  // Whether the rest of the frame begun in the buffer may be taken in (see the constructor).
  bool admitted();
  std::string buffer_;
  std::size_t start_ = 0;  // where the unread bytes begin
  std::size_t large_bytes_ = kMaxPayloadBytes;
  std::function<bool()> admit_;
  bool large_frame_admitted_ = false;  // for the frame begun in the buffer
};

// Sends a frame in one piece, waiting at most `timeout_ms` for the peer to take it.
bool send_frame(const platform::Socket& socket, FrameType type, std::string_view payload,
                int timeout_ms, platform::SocketError& error);

}  // namespace kolvameno::protocol
