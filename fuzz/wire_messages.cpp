// The wire decoders of both sides: what the simulator decodes (logon, call) and what the
// library decodes (logon answers, result), and the frame reader they share.
//
// The input's first byte picks the message; the rest is its payload. A payload a decoder
// accepts must be exactly the encoding of what it decoded: the protocol has one encoding per
// message, so a decoder that accepts anything else has let something through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rfclib/protocol/frame.h"
#include "rfclib/protocol/messages.h"

namespace protocol = kolvameno::protocol;

namespace {

template <typename Message>
void check(std::string_view payload) {
  Message message;
  if (protocol::decode(payload, message) && protocol::encode(message) != payload)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view payload(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0: check<protocol::Logon>(payload); break;
    case 1: check<protocol::Call>(payload); break;
    case 2: check<protocol::LogonAccepted>(payload); break;
    case 3: check<protocol::LogonRefused>(payload); break;
    case 4: check<protocol::Result>(payload); break;
    case 5: {
      // The frame reader over a stream from a peer that then closes: it yields only frames
      // that were whole in the stream, each within the payload limit, and then says why it
      // stopped; it never waits for more than arrived.
      kolvameno::platform::Socket writer;
      kolvameno::platform::Socket reader_end;
      kolvameno::platform::SocketError error;
      if (!kolvameno::platform::socket_pair(writer, reader_end, error)) __builtin_trap();
      if (!kolvameno::platform::send_all(writer, payload.data(), payload.size(), 1000, error))
        __builtin_trap();
      writer.close();
      protocol::FrameReader reader;
      protocol::Frame frame;
      std::size_t taken = 0;
      while (reader.read(reader_end, 1000, frame, error) == protocol::ReadStatus::Ok) {
        taken += protocol::kHeaderBytes + frame.payload.size();
        if (frame.payload.size() > protocol::kMaxPayloadBytes || taken > payload.size())
          __builtin_trap();
      }
      break;
    }
  }
  return 0;
}
