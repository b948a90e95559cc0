/*
 * Tests a logon against the protocol version, then the client, then user and password together;
 * the first test that fails decides the refusal.
 */
#include "sapsim/logon_check.h"

#include <algorithm>
#include <string>

#include "base/ascii.h"

namespace sapsim {

std::optional<kolvameno::protocol::LogonRefused> check_logon(
    const SystemConfig& system, const kolvameno::protocol::Logon& logon) {
  if (logon.version != kolvameno::protocol::kProtocolVersion)
    return kolvameno::protocol::LogonRefused{
        "RFC_ERROR_PROTOCOL",
        "protocol version " + std::to_string(logon.version) + " is not spoken here"};
  // Only the name given is converted, so the names in system.logons match only if they are in
  // capitals already.
  const std::string user = kolvameno::upper_cased(logon.user);
  bool client_known = false;
  for (const Logon& allowed : system.logons) {
    if (allowed.client != logon.client) continue;
    // Kept apart from the match, so that a client without any logon here gets a refusal of its
    // own.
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
