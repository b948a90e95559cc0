#include "rfclib/core/connect_string.h"

#include "base/ascii.h"
#include "rfclib/core/error_texts.h"

namespace rfc32 {

namespace {

// The field a piece "KEY=..." sets, and the length of its "KEY="; null for no known key.
std::string* field_of(std::string_view piece, ConnectFields& fields, std::size_t& key_length) {
  struct Key {
    std::string_view name;
    std::string ConnectFields::*field;
  };
  static constexpr Key keys[] = {{"CLIENT=", &ConnectFields::client},
                                 {"USER=", &ConnectFields::user},
                                 {"PASSWD=", &ConnectFields::password},
                                 {"LANG=", &ConnectFields::language},
                                 {"DEST=", &ConnectFields::destination}};
  for (const Key& key : keys) {
    if (piece.size() < key.name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.name.size() && same; ++i)
      same = kolvameno::upper_case(piece[i]) == key.name[i];
    if (same) {
      key_length = key.name.size();
      return &(fields.*key.field);
    }
  }
  return nullptr;
}

}  // namespace

Expected<ConnectFields> parse_connect_string(std::string_view text) {
  ConnectFields fields;
  std::string* current = nullptr;
  bool has_destination = false;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view piece = text.substr(at, end - at);
    at = end + 1;
    std::size_t key_length = 0;
    if (std::string* field = field_of(piece, fields, key_length)) {
      current = field;
      current->assign(piece.substr(key_length));
      if (current == &fields.destination) has_destination = true;
    } else if (current != nullptr) {
      current->push_back(' ');
      current->append(piece);
    } else if (!piece.empty()) {
      return connect_string_refused("the connect string begins with text that is no field");
    }
    if (end == text.size()) break;
  }
  if (!has_destination || fields.destination.empty())
    return connect_string_refused("the connect string names no destination (DEST=)");
  return fields;
}

}  // namespace rfc32
