/*
 * Turns the connection data of a caller into a host and a port. options_route picks the record by
 * the open mode and passes its texts on, and server_route hands over to gateway_route when the
 * gateway is fully given. A refusal returns nothing and puts the reason in `error`.
 */
#include "rfclib/routing.h"

#include "base/ascii.h"

namespace rfc32 {

namespace {

// False when no character is left at `from`, so the std::stoi calls behind this check never get an
// empty text.
bool digits(const std::string& text, std::size_t from) {
  if (from >= text.size()) return false;
  for (std::size_t i = from; i < text.size(); ++i)
    if (!kolvameno::is_digit(text[i])) return false;
  return true;
}

std::string text_of(const char* field) { return field != nullptr ? field : ""; }

}  // namespace

std::optional<std::uint16_t> service_port(const std::string& service) {
  // At most five digits keep std::stoi within int: 99999 converts and then fails the range, as 0
  // does, while 00080 gives port 80.
  if (service.size() <= 5 && digits(service, 0)) {
    const int port = std::stoi(service);
    if (port >= 1 && port <= 65535) return static_cast<std::uint16_t>(port);
    return std::nullopt;
  }
  if (service.size() == 7 && digits(service, 5)) {
    // SAPGW05 gives 3300 + 5 = 3305; sapgw5 has only six characters and is refused.
    if (kolvameno::lower_cased(service.substr(0, 5)) == "sapgw") {
      return static_cast<std::uint16_t>(3300 + std::stoi(service.substr(5)));
    }
  }
  return std::nullopt;
}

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
  // A complete gateway wins over the host, and its errors are final. If only one of the two is
  // given, it is ignored and the host is used.
  if (!gwhost.empty() && !gwservice.empty()) return gateway_route(gwhost, gwservice, error);
  if (host.empty()) {
    error = "no host name and no gateway given";
    return std::nullopt;
  }
  if (sysnr < 0 || sysnr > 99) {
    error = "system number " + std::to_string(sysnr) + " is not 00 to 99";
    return std::nullopt;
  }
  return Route{host, static_cast<std::uint16_t>(3300 + sysnr)};
}

std::optional<Route> options_route(const RfcOpenOptions& options, std::string& error) {
  if (options.connection_options == nullptr) {
    error = "no connection options given";
    return std::nullopt;
  }
  if (options.mode == 1) {
    // The pointer is untyped: the mode alone tells which record it points to, so it must match
    // what the caller filled in.
    const auto* gateway = static_cast<const RfcGatewayRecord*>(options.connection_options);
    return gateway_route(text_of(gateway->gwhost), text_of(gateway->gwservice), error);
  }
  if (options.mode != 0) {
    error = "open mode " + std::to_string(options.mode) + " is not 0 or 1";
    return std::nullopt;
  }
  const auto* server = static_cast<const RfcHostRecord*>(options.connection_options);
  return server_route(text_of(server->hostname), server->sysnr, text_of(server->gwhost),
                      text_of(server->gwservice), error);
}

}  // namespace rfc32
