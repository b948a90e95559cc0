// The primitive values of the wire protocol: unsigned and signed 32-bit integers (big-endian)
// and byte strings (a 32-bit length, then the bytes). See docs/protocol.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolvameno::protocol {

// Appends values to a payload.
class Encoder {
 public:
  void u32(std::uint32_t value);
  void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
  void bytes(std::string_view value);
  // Makes room for `size` bytes at once, so that the payload does not grow by steps (each
  // leaving a copy of what it held in the memory it gave back).
  void reserve(std::size_t size) { payload_.reserve(size); }
  const std::string& payload() const { return payload_; }
  std::string take() { return std::move(payload_); }

 private:
  std::string payload_;
};

// Reads values from a payload. Reading past the end, or a length beyond what is left, makes
// the decoder failed; a failed decoder yields zeros and empty strings from then on, so a
// reader checks ok() once at the end.
class Decoder {
 public:
  explicit Decoder(std::string_view payload) : rest_(payload) {}
  std::uint32_t u32();
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::string bytes();
  // A count of items that each take at least `least_bytes` of what is left: a count that
  // cannot fit fails the decoder, so a forged count cannot make the reader allocate.
  std::uint32_t count(std::size_t least_bytes);
  bool ok() const { return ok_; }
  bool at_end() const { return rest_.empty(); }
  void fail() { ok_ = false; }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

}  // namespace kolvameno::protocol
