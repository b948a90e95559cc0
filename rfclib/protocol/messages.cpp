/*
 * Turns messages into frame payloads and back. Fields go out in a fixed order without names or
 * tags, so an encode and its decode must change together. The put and get helpers handle the
 * nested values and tables, a list being a count followed by that many items. A decode reads
 * straight through, leaves failures to its Decoder and asks finished() once at the end; when it
 * returns false, the message may be partly filled and must not be used.
 */
#include "rfclib/protocol/messages.h"

#include "rfclib/protocol/encoding.h"

namespace kolvameno::protocol {

namespace {

void put(Encoder& out, const Value& value) {
  out.bytes(value.name);
  out.u32(value.type);
  out.bytes(value.bytes);
}

void put(Encoder& out, const Table& table) {
  out.bytes(table.name);
  out.u32(table.line_length);
  out.bytes(table.structure);
  out.u32(static_cast<std::uint32_t>(table.elements.size()));
  for (const Element& element : table.elements) {
    out.bytes(element.name);
    out.u32(element.type);
    out.u32(element.length);
    out.u32(element.decimals);
    out.u32(element.offset);
  }
  out.u32(table.line_count);
  out.bytes(table.lines);
}

// The count goes ahead of the items, where get_list reads it to size its vector.
template <typename Item>
void put_list(Encoder& out, const std::vector<Item>& items) {
  out.u32(static_cast<std::uint32_t>(items.size()));
  for (const Item& item : items) put(out, item);
}

void get(Decoder& in, Value& value) {
  value.name = in.bytes();
  value.type = in.u32();
  value.bytes = in.bytes();
}

void get(Decoder& in, Table& table) {
  table.name = in.bytes();
  table.line_length = in.u32();
  table.structure = in.bytes();
  // 20 is the smallest element: 4 bytes for the length of an empty name and four numbers of 4
  // bytes each.
  const std::uint32_t elements = in.count(20);
  table.elements.resize(elements);
  for (Element& element : table.elements) {
    element.name = in.bytes();
    element.type = in.u32();
    element.length = in.u32();
    element.decimals = in.u32();
    element.offset = in.u32();
  }
  // This count is held against the size of `lines` below: 3 lines of 20 bytes need exactly 60. The
  // product is taken in 64 bits, because in 32 bits 65536 lines of 65536 bytes would come to 0 and
  // match an empty `lines`.
  table.line_count = in.u32();
  table.lines = in.bytes();
  // The lines must be exactly line_count lines of line_length bytes.
  if (static_cast<std::uint64_t>(table.line_count) * table.line_length != table.lines.size())
    in.fail();
}

// Smallest encodings: a value is 12 bytes, a table 24.
template <typename Item>
void get_list(Decoder& in, std::vector<Item>& items, std::size_t least_bytes) {
  items.resize(in.count(least_bytes));
  for (Item& item : items) get(in, item);
}

// Bytes left over count as a failure too, so a payload that holds more than its message is
// refused.
bool finished(const Decoder& in) { return in.ok() && in.at_end(); }

}  // namespace

// The reserved size is 4 bytes for the version, 4 for each of five lengths, and the texts: texts
// of 16 bytes in all make 40. A field added here must be added to that sum as well, or the buffer
// may grow and leave behind a copy of the password that send_logon cannot wipe.
std::string encode(const Logon& message) {
  Encoder out;
  // The password is among the values: the payload is made at its full size at once.
  out.reserve(4 + 5 * 4 + message.client.size() + message.user.size() +
              message.password.size() + message.language.size() + message.destination.size());
  out.u32(message.version);
  out.bytes(message.client);
  out.bytes(message.user);
  out.bytes(message.password);
  out.bytes(message.language);
  out.bytes(message.destination);
  return out.take();
}

std::string encode(const LogonAccepted& message) {
  Encoder out;
  out.bytes(message.system_id);
  return out.take();
}

std::string encode(const LogonRefused& message) {
  Encoder out;
  out.bytes(message.key);
  out.bytes(message.message);
  return out.take();
}

std::string encode(const Call& message) {
  Encoder out;
  out.bytes(message.function);
  put_list(out, message.exporting);
  put_list(out, message.tables);
  return out.take();
}

std::string encode(const Result& message) {
  Encoder out;
  out.i32(message.code);
  out.bytes(message.text);
  put_list(out, message.importing);
  put_list(out, message.tables);
  // The ABAP message as a list of none or one.
  out.u32(message.message ? 1 : 0);
  if (message.message) {
    out.bytes(message.message->type);
    out.bytes(message.message->id);
    out.bytes(message.message->number);
  }
  return out.take();
}

std::string encode(const GroupQuery& message) {
  Encoder out;
  out.bytes(message.system_id);
  out.bytes(message.group);
  return out.take();
}

std::string encode(const GroupServer& message) {
  Encoder out;
  out.bytes(message.host);
  out.u32(message.port);
  return out.take();
}

bool decode(std::string_view payload, Logon& message) {
  Decoder in(payload);
  message.version = in.u32();
  message.client = in.bytes();
  message.user = in.bytes();
  message.password = in.bytes();
  message.language = in.bytes();
  message.destination = in.bytes();
  return finished(in);
}

bool decode(std::string_view payload, LogonAccepted& message) {
  Decoder in(payload);
  message.system_id = in.bytes();
  return finished(in);
}

bool decode(std::string_view payload, LogonRefused& message) {
  Decoder in(payload);
  message.key = in.bytes();
  message.message = in.bytes();
  return finished(in);
}

bool decode(std::string_view payload, Call& message) {
  Decoder in(payload);
  message.function = in.bytes();
  get_list(in, message.exporting, 12);
  get_list(in, message.tables, 24);
  return finished(in);
}

bool decode(std::string_view payload, Result& message) {
  Decoder in(payload);
  message.code = in.i32();
  message.text = in.bytes();
  get_list(in, message.importing, 12);
  get_list(in, message.tables, 24);
  const std::uint32_t messages = in.u32();
  if (messages > 1) in.fail();
  // Cleared first, so that a Result used before does not keep its old message when this payload
  // has none.
  message.message.reset();
  if (messages == 1) {
    AbapMessage abap;
    abap.type = in.bytes();
    abap.id = in.bytes();
    abap.number = in.bytes();
    message.message = std::move(abap);
  }
  return finished(in);
}

bool decode(std::string_view payload, GroupQuery& message) {
  Decoder in(payload);
  message.system_id = in.bytes();
  message.group = in.bytes();
  return finished(in);
}

bool decode(std::string_view payload, GroupServer& message) {
  Decoder in(payload);
  message.host = in.bytes();
  // Checked while still 32 bits wide: cut to 16 bits first, 65537 would pass as port 1.
  const std::uint32_t port = in.u32();
  if (port == 0 || port > 65535) in.fail();
  message.port = static_cast<std::uint16_t>(port);
  return finished(in);
}

// 258 becomes the bytes 00 00 01 02.
std::string encode_int(std::int32_t value) {
  Encoder out;
  out.i32(value);
  return out.take();
}

// A caller cannot tell the 0 for a wrong size from a real 0.
std::int32_t decode_int(std::string_view bytes) {
  if (bytes.size() != 4) return 0;
  Decoder in(bytes);
  return in.i32();
}

}  // namespace kolvameno::protocol
