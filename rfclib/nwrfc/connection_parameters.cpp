#include "rfclib/nwrfc/connection_parameters.h"

#include "base/ascii.h"
#include "base/secret.h"
#include "rfclib/core/saprouter.h"
#include "rfclib/nwrfc/sap_text.h"

namespace rfc32::nwrfc {

namespace {

void add(std::vector<NamedValue>& parameters, const char* name, const std::string& value) {
  if (!value.empty()) parameters.push_back({name, value});
}

std::string two_digits(int number) {
  return std::string(1, static_cast<char>('0' + number / 10)) +
         static_cast<char>('0' + number % 10);
}

// Whether the gateway named is the server's own, which SYSNR reaches anyway: the same host
// (in any letter case), and the service sapgwNN or the port 33NN of its system number.
bool own_gateway(const OpenRequest& request) {
  if (!kolvameno::equals_ignoring_case(request.gwhost, request.host)) return false;
  const std::string number = two_digits(request.sysnr);
  return kolvameno::equals_ignoring_case(request.gwservice, "sapgw" + number) ||
         request.gwservice == std::to_string(3300 + request.sysnr);
}

// Whether the SDK is given a gateway of its own (GWHOST, GWSERV) for an application server.
bool gateway_passed(const OpenRequest& request) {
  return !request.gwhost.empty() && !request.gwservice.empty() && !own_gateway(request);
}

// The value of an option the entry passes on; empty when it has none.
std::string option(const OpenRequest& request, const char* name) {
  for (const auto& [key, value] : request.options)
    if (key == name) return value;
  return {};
}

}  // namespace

std::optional<std::vector<NamedValue>> connection_parameters(const OpenRequest& request,
                                                             std::string& error) {
  std::vector<NamedValue> parameters;
  switch (request.kind) {
    case LogonKind::R2Gateway:
      error = "an R/2 system cannot be reached through the NetWeaver RFC SDK";
      return std::nullopt;
    case LogonKind::ApplicationServer:
      if (request.host.empty()) {
        error = "no host name (ASHOST) given";
        return std::nullopt;
      }
      if (request.sysnr < 0 || request.sysnr > 99) {
        error = "system number " + std::to_string(request.sysnr) + " is not 00 to 99";
        return std::nullopt;
      }
      add(parameters, "ASHOST", request.host);
      add(parameters, "SYSNR", two_digits(request.sysnr));
      // A gateway other than the server's own, when the record names one, as the record
      // means it. The server's own is left out: SYSNR reaches it, and GWHOST and GWSERV are
      // documented for server programs, not for a client's logon.
      if (gateway_passed(request)) {
        add(parameters, "GWHOST", request.gwhost);
        add(parameters, "GWSERV", request.gwservice);
      }
      break;
    case LogonKind::LoadBalanced:
      add(parameters, "MSHOST", request.mshost);
      add(parameters, "MSSERV", request.msserv);
      add(parameters, "SYSID", request.system_id);
      add(parameters, "GROUP", request.group);
      break;
  }
  add(parameters, "CLIENT", request.client);
  add(parameters, "USER", request.user);
  add(parameters, "PASSWD", request.password);
  add(parameters, "LANG", request.language);
  if (request.trace != 0) add(parameters, "TRACE", std::to_string(request.trace));
  for (const auto& [name, value] : request.options) parameters.push_back({name, value});
  return parameters;
}

std::string partner_of(const OpenRequest& request) {
  std::string partner;
  if (request.kind == LogonKind::LoadBalanced) {
    partner = "message server " + request.mshost + ":" +
              (request.msserv.empty() ? "sapms" + request.system_id : request.msserv) +
              " group " + (request.group.empty() ? std::string("PUBLIC") : request.group);
  } else if (gateway_passed(request)) {
    const auto port = service_port(request.gwservice);
    partner = request.gwhost + ":" + (port ? std::to_string(*port) : request.gwservice);
  } else if (request.sysnr >= 0 && request.sysnr <= 99) {
    partner = request.host + ":" + std::to_string(3300 + request.sysnr);
  } else {
    partner = request.host;
  }
  const std::string route = option(request, "SAPROUTER");
  if (!route.empty()) {
    const std::string hop = first_router(route);
    partner += " via SAProuter" + (hop.empty() ? "" : " " + hop);
  }
  return partner;
}

ParameterBlock::ParameterBlock(const std::vector<NamedValue>& parameters) {
  texts_.reserve(2 * parameters.size());
  // Widened in place: a short value moved in from a temporary would leave its units there.
  for (const NamedValue& parameter : parameters) {
    to_sap(parameter.name, texts_.emplace_back());
    to_sap(parameter.value, texts_.emplace_back());
  }
  for (std::size_t i = 0; i < parameters.size(); ++i)
    array_.push_back({texts_[2 * i].c_str(), texts_[2 * i + 1].c_str()});
}

ParameterBlock::~ParameterBlock() {
  for (std::u16string& text : texts_) kolvameno::wipe(text);
}

}  // namespace rfc32::nwrfc
