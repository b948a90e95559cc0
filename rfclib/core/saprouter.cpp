/*
 * Finds the host and port of a route's first hop by plain string search.
 */
#include "rfclib/core/saprouter.h"

#include <algorithm>

namespace rfc32 {

std::string first_router(const std::string& route) {
  const std::size_t host_at = route.find("/H/");
  if (host_at == std::string::npos) return {};
  const std::size_t host_from = host_at + 3;
  const std::size_t host_end = std::min(route.find('/', host_from), route.size());
  std::string port = "3299";
  // When the route ends with the host, this compares an empty piece, so 3299 stays.
  if (route.compare(host_end, 3, "/S/") == 0) {
    const std::size_t port_from = host_end + 3;
    port = route.substr(port_from, route.find('/', port_from) - port_from);
  }
  return route.substr(host_from, host_end - host_from) + ":" + port;
}

}  // namespace rfc32
