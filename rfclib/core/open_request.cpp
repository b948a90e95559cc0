/*
 * Turns either form of open, a caller's record or a connect string with its destination entry,
 * into one OpenRequest that a backend can work from. The record path copies its fields directly
 * after choosing the record type by mode. The connect-string path parses the string, looks up the
 * entry, lets route_request fill the route, and adds the logon fields last. Each step returns at
 * the first refusal, and from_destination_file decides how a refusal is worded, so it has to be
 * set before anything can be refused.
 */
#include "rfclib/core/open_request.h"

#include <algorithm>

#include "base/ascii.h"
#include "rfclib/core/connect_string.h"
#include "rfclib/core/error_texts.h"
#include "rfclib/core/saprfc_ini.h"

namespace rfc32 {

namespace {

// A null field counts as empty; a string_view must not be built from a null pointer.
std::string_view view_of(const char* field) {
  return field != nullptr ? std::string_view(field) : std::string_view();
}

std::string text_of(const char* field) { return std::string(view_of(field)); }

bool digits_from(const std::string& text, std::size_t from) {
  // Also makes an empty text fail, so callers may pass the result straight on to std::stoi.
  if (from >= text.size()) return false;
  for (std::size_t i = from; i < text.size(); ++i)
    if (!kolvameno::is_digit(text[i])) return false;
  return true;
}

}  // namespace

std::optional<std::uint16_t> port_number(const std::string& text) {
  // At most five digits reach std::stoi, which therefore cannot overflow; 99999 gets through here
  // and is refused by the range check below.
  if (text.size() > 5 || !digits_from(text, 0)) return std::nullopt;
  const int port = std::stoi(text);
  if (port < 1 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

std::optional<std::uint16_t> service_port(const std::string& service) {
  if (const auto port = port_number(service)) return port;
  // Exactly two digits must follow the five letters: "sapgw00" gives 3300 and "SAPGW17" gives
  // 3317, while "sapgw1" and "sapgw001" are refused.
  if (service.size() == 7 && digits_from(service, 5) &&
      kolvameno::lower_cased(service.substr(0, 5)) == "sapgw")
    return static_cast<std::uint16_t>(3300 + std::stoi(service.substr(5)));
  return std::nullopt;
}

Expected<void> route_request(const Destination& entry, OpenRequest& request) {
  // Load-balanced entries return before the gateway fields are copied. An empty service or group
  // is passed on as it is, only host and system ID being required.
  if (entry.type == "B") {
    if (entry.mshost.empty())
      return request_refused(request, "no message server host (MSHOST) given");
    if (entry.system_id.empty())
      return request_refused(request, "no system ID (R3NAME or SYSID) given");
    request.kind = LogonKind::LoadBalanced;
    request.mshost = entry.mshost;
    request.msserv = entry.msserv;
    request.system_id = entry.system_id;
    request.group = entry.group;
    return {};
  }
  request.gwhost = entry.gwhost;
  request.gwservice = entry.gwserv;
  if (entry.type == "2") {
    request.kind = LogonKind::R2Gateway;
    return {};
  }
  if (entry.type != "A")
    return request_refused(request, "destination " + entry.name + " has TYPE=" + entry.type +
                                        ", which this library cannot open");
  request.kind = LogonKind::ApplicationServer;
  request.host = entry.ashost;
  // Without a SYSNR the request keeps its default 0. One digit is accepted as well as two, so "7"
  // and "07" both give 7.
  if (!entry.sysnr.empty()) {
    const bool digits = entry.sysnr.size() <= 2 &&
                        std::all_of(entry.sysnr.begin(), entry.sysnr.end(),
                                    [](char c) { return kolvameno::is_digit(c); });
    if (!digits)
      return request_refused(request, "destination " + entry.name + " has SYSNR=" + entry.sysnr +
                                          ", not 00 to 99");
    request.sysnr = std::stoi(entry.sysnr);
  }
  return {};
}

void assign_without_padding(std::string& target, std::string_view text) {
  // For a text of blanks only, or an empty one, nothing is found and the target becomes empty.
  // Blanks in front or in the middle stay.
  const auto end = text.find_last_not_of(' ');
  target.assign(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string request_origin(const OpenRequest& request) {
  if (!request.from_destination_file) return request.operation;
  return std::string(request.operation) + " destination " + request.destination;
}

std::string logon_status(const OpenRequest& request, const std::string& partner) {
  return std::string(request.operation) + " partner " + partner + " client " + request.client +
         " user " + request.user;
}

// The same message becomes a destination failure or an options failure, depending on which
// operation built the request.
ErrorRecord request_refused(const OpenRequest& request, std::string message) {
  if (request.from_destination_file)
    return destination_refused("INVALID DESTINATION", std::move(message), request_origin(request));
  return options_refused(request_origin(request), std::move(message));
}

Expected<OpenRequest> request_from_options(const RfcOpenOptions* options) {
  if (options == nullptr) return options_refused("RfcOpen", "no open options given");
  if (options->connection_options == nullptr)
    return options_refused("RfcOpen", "no connection options given");
  OpenRequest request;
  request.operation = "RfcOpen";
  // The mode alone tells what connection_options points to, so it must be examined before the
  // cast; the two record types are read differently.
  if (options->mode == 1) {
    const auto* gateway = static_cast<const RfcGatewayRecord*>(options->connection_options);
    request.kind = LogonKind::R2Gateway;
    request.gwhost = text_of(gateway->gwhost);
    request.gwservice = text_of(gateway->gwservice);
  } else if (options->mode == 0) {
    const auto* server = static_cast<const RfcHostRecord*>(options->connection_options);
    request.kind = LogonKind::ApplicationServer;
    // Unlike an entry's SYSNR, the record's number is taken over without a range check here.
    request.host = text_of(server->hostname);
    request.sysnr = server->sysnr;
    request.gwhost = text_of(server->gwhost);
    request.gwservice = text_of(server->gwservice);
  } else {
    return options_refused("RfcOpen",
                           "open mode " + std::to_string(options->mode) + " is not 0 or 1");
  }
  request.destination = text_of(options->destination);
  request.client = text_of(options->client);
  // Passed as a view, so that no temporary string holds the password.
  assign_without_padding(request.user, view_of(options->user));
  assign_without_padding(request.password, view_of(options->password));
  request.language = text_of(options->language);
  request.trace = options->trace;
  return request;
}

Expected<OpenRequest> request_from_connect_string(const char* connect_string) {
  auto fields = parse_connect_string(connect_string != nullptr ? connect_string : "");
  if (!fields) return std::move(fields.error());
  OpenRequest request;
  request.operation = "RfcOpenEx";
  // Must precede request_origin and route_request: both read this flag, and without it the
  // failures would be reported as bad open options with no destination named.
  request.from_destination_file = true;
  request.destination = fields->destination;
  const std::string where = request_origin(request);
  std::string state;
  std::string error;
  const auto entry = look_up_destination(fields->destination, state, error);
  if (!entry) return destination_refused(std::move(state), std::move(error), where);
  // The route is settled before user and password are copied, so a refused entry leaves no
  // password in the request.
  if (auto routed = route_request(*entry, request); !routed) return std::move(routed.error());
  request.options = entry->options;
  request.client = fields->client;
  assign_without_padding(request.user, fields->user);
  assign_without_padding(request.password, fields->password);
  request.language = fields->language;
  return request;
}

}  // namespace rfc32
