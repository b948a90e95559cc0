// A SAProuter route as the library's messages name it. A route ("/H/host/S/port/W/password/
// H/...") may carry a password for any hop, so no message repeats it: it names the route's
// first hop, host and port, and nothing else of it.
#pragma once

#include <string>

namespace rfc32 {

// The first hop of `route`: its host and port ("router.example.com:3299"; port 3299 when the
// route names none); empty for a route without a hop. Never its password.
std::string first_router(const std::string& route);

}  // namespace rfc32
