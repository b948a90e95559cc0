// A system profile for the end-to-end cases, written once by the profile tool with the
// password "secret" and then given the port of each case's system: the gateway service
// line is plain text, so no case needs a run of the tool of its own.
//
//   install.write_file(path, profile_for_port(server.port()));
#pragma once

#include <cstdint>
#include <string>

namespace kolvameno::e2e {

// A profile of destination PRD, client 100, user MONITOR, that reaches 127.0.0.1:`port`
// through its gateway fields. A tool run that fails is a failure of the calling test.
std::string profile_for_port(std::uint16_t port);

}  // namespace kolvameno::e2e
