#include "rfclib/core/open_request.h"

#include <algorithm>

#include "base/ascii.h"
#include "rfclib/core/connect_string.h"
#include "rfclib/core/saprfc_ini.h"

namespace rfc32 {

namespace {

std::string text_of(const char* field) { return field != nullptr ? field : ""; }

}  // namespace

bool route_request(const Destination& entry, OpenRequest& request, std::string& error) {
  if (entry.type == "B") {
    if (entry.mshost.empty()) {
      error = "no message server host (MSHOST) given";
      return false;
    }
    if (entry.system_id.empty()) {
      error = "no system ID (R3NAME or SYSID) given";
      return false;
    }
    request.kind = LogonKind::LoadBalanced;
    request.mshost = entry.mshost;
    request.msserv = entry.msserv;
    request.system_id = entry.system_id;
    request.group = entry.group;
    return true;
  }
  request.gwhost = entry.gwhost;
  request.gwservice = entry.gwserv;
  if (entry.type == "2") {
    request.kind = LogonKind::R2Gateway;
    return true;
  }
  if (entry.type != "A") {
    error = "destination " + entry.name + " has TYPE=" + entry.type +
            ", which this library cannot open";
    return false;
  }
  request.kind = LogonKind::ApplicationServer;
  request.host = entry.ashost;
  if (!entry.sysnr.empty()) {
    const bool digits = entry.sysnr.size() <= 2 &&
                        std::all_of(entry.sysnr.begin(), entry.sysnr.end(),
                                    [](char c) { return kolvameno::is_digit(c); });
    if (!digits) {
      error = "destination " + entry.name + " has SYSNR=" + entry.sysnr + ", not 00 to 99";
      return false;
    }
    request.sysnr = std::stoi(entry.sysnr);
  }
  return true;
}


std::string without_padding(const char* text) {
  std::string value = text != nullptr ? text : "";
  const auto end = value.find_last_not_of(' ');
  value.erase(end == std::string::npos ? 0 : end + 1);
  return value;
}

std::string request_origin(const OpenRequest& request) {
  if (!request.from_destination_file) return request.operation;
  return std::string(request.operation) + " destination " + request.destination;
}

ErrorRecord request_refused(const OpenRequest& request, std::string message) {
  if (request.from_destination_file)
    return {"RFC_ERROR_CONFIGURATION", "INVALID DESTINATION", std::move(message),
            request_origin(request)};
  return {"RFC_ERROR_PROGRAM", "INVALID OPTIONS", std::move(message), request_origin(request)};
}

std::optional<OpenRequest> request_from_options(const RfcOpenOptions* options,
                                                ErrorRecord& failure) {
  failure = {"RFC_ERROR_PROGRAM", "INVALID OPTIONS", "", "RfcOpen"};
  if (options == nullptr) {
    failure.message = "no open options given";
    return std::nullopt;
  }
  if (options->connection_options == nullptr) {
    failure.message = "no connection options given";
    return std::nullopt;
  }
  OpenRequest request;
  request.operation = "RfcOpen";
  if (options->mode == 1) {
    const auto* gateway = static_cast<const RfcGatewayRecord*>(options->connection_options);
    request.kind = LogonKind::R2Gateway;
    request.gwhost = text_of(gateway->gwhost);
    request.gwservice = text_of(gateway->gwservice);
  } else if (options->mode == 0) {
    const auto* server = static_cast<const RfcHostRecord*>(options->connection_options);
    request.kind = LogonKind::ApplicationServer;
    request.host = text_of(server->hostname);
    request.sysnr = server->sysnr;
    request.gwhost = text_of(server->gwhost);
    request.gwservice = text_of(server->gwservice);
  } else {
    failure.message = "open mode " + std::to_string(options->mode) + " is not 0 or 1";
    return std::nullopt;
  }
  request.destination = text_of(options->destination);
  request.client = text_of(options->client);
  request.user = without_padding(options->user);
  request.password = without_padding(options->password);
  request.language = text_of(options->language);
  request.trace = options->trace;
  return request;
}

std::optional<OpenRequest> request_from_connect_string(const char* connect_string,
                                                       ErrorRecord& failure) {
  std::string error;
  const auto fields = parse_connect_string(connect_string != nullptr ? connect_string : "", error);
  if (!fields) {
    failure = {"RFC_ERROR_PROGRAM", "INVALID CONNECT STRING", error, "RfcOpenEx"};
    return std::nullopt;
  }
  OpenRequest request;
  request.operation = "RfcOpenEx";
  request.from_destination_file = true;
  request.destination = fields->destination;
  const std::string where = request_origin(request);
  std::string state;
  const auto entry = look_up_destination(fields->destination, state, error);
  if (!entry) {
    failure = {"RFC_ERROR_CONFIGURATION", state, error, where};
    return std::nullopt;
  }
  if (!route_request(*entry, request, error)) {
    failure = request_refused(request, error);
    return std::nullopt;
  }
  request.options = entry->options;
  request.client = fields->client;
  request.user = without_padding(fields->user.c_str());
  request.password = without_padding(fields->password.c_str());
  request.language = fields->language;
  return request;
}

}  // namespace rfc32
