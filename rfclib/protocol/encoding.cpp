/*
 * Packs integers and byte strings into a payload and reads them back in the same order. Values
 * carry no type tags, so reader and writer must agree on the sequence.
 */
#include "rfclib/protocol/encoding.h"

namespace kolvameno::protocol {

void Encoder::u32(std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 8), static_cast<char>(value)};
  payload_.append(bytes, 4);
}

void Encoder::bytes(std::string_view value) {
  u32(static_cast<std::uint32_t>(value.size()));
  payload_.append(value);
}

std::uint32_t Decoder::u32() {
  if (!ok_ || rest_.size() < 4) {
    ok_ = false;
    return 0;
  }
  const auto byte = [this](std::size_t i) {
    // Goes through unsigned char because a signed char of 0x80 would widen to 0xFFFFFF80 and spoil
    // the other bytes.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(rest_[i]));
  };
  const std::uint32_t value = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
  rest_.remove_prefix(4);
  return value;
}

std::string Decoder::bytes() {
  const std::uint32_t length = u32();
  if (!ok_ || length > rest_.size()) {
    ok_ = false;
    return {};
  }
  std::string value(rest_.substr(0, length));
  rest_.remove_prefix(length);
  return value;
}

std::uint32_t Decoder::count(std::size_t least_bytes) {
  const std::uint32_t n = u32();
  // Dividing avoids an overflowing product: with 100 bytes left and 8 per item, at most 12 items
  // pass.
  if (!ok_ || (least_bytes > 0 && n > rest_.size() / least_bytes)) {
    ok_ = false;
    return 0;
  }
  return n;
}

}  // namespace kolvameno::protocol
