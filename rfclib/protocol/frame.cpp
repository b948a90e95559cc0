/*
 * Puts typed payloads on a socket and cuts the received byte stream back into frames. A frame is a
 * four-byte big-endian length, one type byte and the payload. FrameReader::read alternates between
 * taking a frame from its buffer and receiving more bytes; what is left over stays in the buffer
 * for the next call, so one reader must serve a connection throughout.
 */
#include "rfclib/protocol/frame.h"

#include <chrono>

namespace kolvameno::protocol {

namespace {

bool known_type(unsigned char type) {
  return type >= static_cast<unsigned char>(FrameType::Logon) &&
         type <= static_cast<unsigned char>(FrameType::GroupServer);
}

constexpr std::size_t kChunkBytes = 64 * 1024;
// A buffer larger than this, grown for a large frame, is given back once it is empty: a
// connection that took one large frame does not hold its memory for the rest of its life.
constexpr std::size_t kKeptBufferBytes = 4 * kChunkBytes;

// The caller must have made sure that four bytes are present from `start`.
std::size_t payload_length(const std::string& buffer, std::size_t start) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer[start + i]); };
  return static_cast<std::size_t>(byte(0)) << 24 | static_cast<std::size_t>(byte(1)) << 16 |
         static_cast<std::size_t>(byte(2)) << 8 | byte(3);
}

}  // namespace

std::string frame_bytes(FrameType type, std::string_view payload) {
  std::string bytes;
  bytes.reserve(kHeaderBytes + payload.size());
  const auto length = static_cast<std::uint32_t>(payload.size());
  bytes.push_back(static_cast<char>(length >> 24));
  bytes.push_back(static_cast<char>(length >> 16));
  bytes.push_back(static_cast<char>(length >> 8));
  bytes.push_back(static_cast<char>(length));
  bytes.push_back(static_cast<char>(type));
  bytes.append(payload);
  return bytes;
}

// False with `malformed` unset means that more bytes are needed; nothing is consumed then.
bool FrameReader::take_frame(Frame& frame, bool& malformed) {
  const std::size_t available = buffer_.size() - start_;
  if (available < kHeaderBytes) return false;
  const std::size_t length = payload_length(buffer_, start_);
  const auto type = static_cast<unsigned char>(buffer_[start_ + 4]);
  // Tested on the header alone, before the payload is awaited, so an oversized length is refused
  // without buffering its bytes.
  if (length > kMaxPayloadBytes || !known_type(type)) {
    malformed = true;
    return false;
  }
  if (available < kHeaderBytes + length) return false;
  frame.type = static_cast<FrameType>(type);
  frame.payload.assign(buffer_, start_ + kHeaderBytes, length);
  // Only moves the start forward, so several frames received together are taken in turn without
  // shifting the buffer each time.
  start_ += kHeaderBytes + length;
  large_frame_admitted_ = false;
  if (start_ == buffer_.size()) {
    if (buffer_.capacity() > kKeptBufferBytes) {
      // Swapping with an empty string releases the memory, whereas clear() below usually keeps the
      // capacity for the next frame.
      std::string().swap(buffer_);
    } else {
      buffer_.clear();
    }
    start_ = 0;
  }
  return true;
}

bool FrameReader::admitted() {
  if (!admit_ || large_frame_admitted_ || buffer_.size() - start_ < kHeaderBytes ||
      payload_length(buffer_, start_) <= large_bytes_) {
    return true;
  }
  // A yes is remembered until the frame is taken, so admit_ is not asked again for each chunk. A
  // no is not: the next read asks anew, with the bytes already received still buffered.
  large_frame_admitted_ = admit_();
  return large_frame_admitted_;
}

ReadStatus FrameReader::read(const platform::Socket& socket, int timeout_ms, Frame& frame,
                             platform::SocketError& error, const platform::Socket* wake) {
  using Clock = std::chrono::steady_clock;
  // One deadline for the whole call: data arriving in small pieces does not extend the time limit.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    bool malformed = false;
    // Looks at the buffer before waiting, so a complete frame is returned even with a time limit
    // of 0.
    if (take_frame(frame, malformed)) return ReadStatus::Ok;
    if (malformed) return ReadStatus::Malformed;
    if (!admitted()) return ReadStatus::Woken;
    int wait = -1;
    if (timeout_ms >= 0) {
      // Rounded up, so that the whole time limit is waited for.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // With 0.4 ms left the wait is 1 ms; rounding down would give 0 and end the wait early.
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    const int ready = wake != nullptr ? platform::wait_readable({&socket, wake}, wait)
                                      : platform::wait_readable({&socket}, wait);
    if (ready == -1) return ReadStatus::TimedOut;
    if (ready == 1) return ReadStatus::Woken;
    if (ready < 0) {
      error.code = 0;
      error.text = "waiting for the connection failed";
      return ReadStatus::Failed;
    }
    // Drops the bytes of frames already taken before appending, so the buffer holds only unread
    // data and does not grow with each frame.
    if (start_ > 0) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
    char chunk[kChunkBytes];
    const long received = platform::receive_some(socket, chunk, sizeof chunk, error);
    // The peer's end of stream is reported as Closed even when part of a frame is still in the
    // buffer.
    if (received == 0) return ReadStatus::Closed;
    if (received < 0) return ReadStatus::Failed;
    buffer_.append(chunk, static_cast<std::size_t>(received));
  }
}

bool send_frame(const platform::Socket& socket, FrameType type, std::string_view payload,
                int timeout_ms, platform::SocketError& error) {
  const std::string bytes = frame_bytes(type, payload);
  return platform::send_all(socket, bytes.data(), bytes.size(), timeout_ms, error);
}

}  // namespace kolvameno::protocol
