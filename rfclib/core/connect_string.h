// The connect string of RfcOpenEx: "CLIENT=... USER=... PASSWD=... LANG=... DEST=...".
//
// Fields are separated by blanks; keys are found in any case. Values are not quoted, so a
// piece that does not begin with a known key belongs to the value before it, with its blank:
// a password with a blank in it still arrives whole.
#pragma once

#include <string>
#include <string_view>

#include "base/secret.h"
#include "rfclib/core/expected.h"

namespace rfc32 {

struct ConnectFields {
  ConnectFields() = default;
  ConnectFields(ConnectFields&&) = default;
  ConnectFields(const ConnectFields&) = delete;
  ConnectFields& operator=(const ConnectFields&) = delete;
  ~ConnectFields() { kolvameno::wipe(password); }

  std::string client;
  std::string user;
  std::string password;
  std::string language;
  std::string destination;
};

// The fields; a refusal of RfcOpenEx when the string has no DEST or text before its first
// key. The refusal never repeats the string (it holds the password).
Expected<ConnectFields> parse_connect_string(std::string_view text);

}  // namespace rfc32
