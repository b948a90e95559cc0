// Where a connection of the simulator backend goes: the host and port of the system's
// gateway or application server.
//
// With both a gateway host and a gateway service, the connection goes to the gateway;
// otherwise to the host name at port 3300 + system number. An R/2 system is always reached
// through its gateway. A service is a port number (1 to 65535) or "sapgwNN" (port 3300+NN;
// open_request.h: service_port).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rfclib/core/open_request.h"

namespace rfc32::simulator {

struct Route {
  std::string host;
  std::uint16_t port = 0;
};

// The route of an application server (R/3): host and system number (0 to 99), or the gateway
// when host and service of it are both given (not empty). Nothing, with `error`, otherwise.
std::optional<Route> server_route(const std::string& host, int sysnr, const std::string& gwhost,
                                  const std::string& gwservice, std::string& error);

// The route of an R/2 system, through its gateway.
std::optional<Route> gateway_route(const std::string& gwhost, const std::string& gwservice,
                                   std::string& error);

// The route of a request to an application server or an R/2 gateway (a load-balanced
// request is routed by its message server).
std::optional<Route> request_route(const OpenRequest& request, std::string& error);

// Where the message server of a load-balanced request listens: its host, and MSSERV as a port
// number (this backend reads no services file). Nothing, with `error`, otherwise.
std::optional<Route> message_server_route(const OpenRequest& request, std::string& error);

}  // namespace rfc32::simulator
