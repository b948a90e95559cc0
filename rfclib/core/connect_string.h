// The connect string of RfcOpenEx, in its fixed frame:
//
//   CLIENT=<client> USER=<user> PASSWD=<password> LANG=<language> DEST=<destination>
//
// Values are neither quoted nor escaped, so a value may hold a blank, or text that looks
// like a key. The cuts are made where the fields least open to such text decide them: the
// client ends at the first " USER=" after "CLIENT=", the user at the first " PASSWD=" after
// it; the destination is what follows the last " DEST=", the language what lies between the
// last " LANG=" before that and " DEST=". The password is everything between " PASSWD=" and
// that " LANG=": whatever it holds (blanks, "USER=", "LANG=", "DEST="), it stays the password.
// Keys are found in any letter case.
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
  ~ConnectFields() { kolvameno::wipe(password); }  // also a moved-from one's old bytes

  std::string client;
  std::string user;
  std::string password;
  std::string language;
  std::string destination;
};

// The fields; a refusal of RfcOpenEx for a string that does not fit the frame (its keys
// missing or out of order, no destination). The refusal never repeats the string (it holds
// the password).
Expected<ConnectFields> parse_connect_string(std::string_view text);

}  // namespace rfc32
