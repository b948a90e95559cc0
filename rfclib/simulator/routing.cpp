/*
 * Works out host and port from the logon parameters alone, without opening a connection.
 * request_route picks by logon kind between gateway_route and server_route, which itself turns to
 * gateway_route when a gateway is fully given; message_server_route stands apart. A refusal is an
 * empty optional with its reason in `error`.
 */
#include "rfclib/simulator/routing.h"

namespace rfc32::simulator {

std::optional<Route> gateway_route(const std::string& gwhost, const std::string& gwservice,
                                   std::string& error) {
  if (gwhost.empty() || gwservice.empty()) {
    error = "gateway host and gateway service are both needed";
    return std::nullopt;
  }
  const auto port = service_port(gwservice);
  if (!port) {
    error = "gateway service " + gwservice + " is neither a port nor sapgwNN";
    return std::nullopt;
  }
  return Route{gwhost, *port};
}

std::optional<Route> server_route(const std::string& host, int sysnr, const std::string& gwhost,
                                  const std::string& gwservice, std::string& error) {
  // Half a gateway, such as a host without a service, is passed over here and the host name
  // decides; gateway_route would refuse it.
  if (!gwhost.empty() && !gwservice.empty()) return gateway_route(gwhost, gwservice, error);
  if (host.empty()) {
    error = "no host name and no gateway given";
    return std::nullopt;
  }
  if (sysnr < 0 || sysnr > 99) {
    error = "system number " + std::to_string(sysnr) + " is not 00 to 99";
    return std::nullopt;
  }
  // The range check keeps the sum within 3300 to 3399, so the cast loses nothing: system number 5
  // gives 3305.
  return Route{host, static_cast<std::uint16_t>(3300 + sysnr)};
}

std::optional<Route> request_route(const OpenRequest& request, std::string& error) {
  if (request.kind == LogonKind::R2Gateway)
    return gateway_route(request.gwhost, request.gwservice, error);
  return server_route(request.host, request.sysnr, request.gwhost, request.gwservice, error);
}

std::optional<Route> message_server_route(const OpenRequest& request, std::string& error) {
  const std::string& service = request.msserv;
  const auto port = port_number(service);
  if (!port) {
    error = service.empty() ? "no message server service (MSSERV) given"
                            : "message server service " + service + " is not a port number";
    return std::nullopt;
  }
  return Route{request.mshost, *port};
}

}  // namespace rfc32::simulator
