#include "rfclib/protocol/logon_frame.h"

#include <string>

#include "base/secret.h"
#include "rfclib/protocol/frame.h"

namespace kolvameno::protocol {

bool send_logon(const platform::Socket& socket, Logon& logon, int timeout_ms,
                platform::SocketError& error) {
  // Each buffer is made at its full size at once (no copy is left behind by its growing),
  // and wiped as soon as the next one holds what it held.
  std::string payload = encode(logon);
  wipe(logon.password);
  std::string frame = frame_bytes(FrameType::Logon, payload);
  wipe(payload);
  const bool sent = platform::send_all(socket, frame.data(), frame.size(), timeout_ms, error);
  wipe(frame);
  return sent;
}

}  // namespace kolvameno::protocol
