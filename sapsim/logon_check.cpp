#include "sapsim/logon_check.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace sapsim {

std::optional<kolvameno::protocol::LogonRefused> check_logon(
    const SystemConfig& system, const kolvameno::protocol::Logon& logon) {
  if (logon.version != kolvameno::protocol::kProtocolVersion)
    return kolvameno::protocol::LogonRefused{
        "RFC_ERROR_PROTOCOL",
        "protocol version " + std::to_string(logon.version) + " is not spoken here"};
  std::string user = logon.user;
  for (char& c : user) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool client_known = false;
  for (const Logon& allowed : system.logons) {
    if (allowed.client != logon.client) continue;
    client_known = true;
    if (allowed.user == user && allowed.password == logon.password) return std::nullopt;
  }
  if (!client_known)
    return kolvameno::protocol::LogonRefused{
        "RFC_ERROR_LOGON_FAILURE", "Client " + logon.client + " is not available in this system"};
  return kolvameno::protocol::LogonRefused{"RFC_ERROR_LOGON_FAILURE",
                                           "Name or password is incorrect (repeat logon)"};
}

}  // namespace sapsim
