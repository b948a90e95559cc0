// What an open asks for, whichever operation it came through: the record of RfcOpen, or the
// connect string of RfcOpenEx with its destination's entry (from SapRfc.<destination> or
// SapRfc.ini, see saprfc_ini.h). A backend opens a request; it never sees the record or the
// files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/secret.h"
#include "rfc32.h"
#include "rfclib/core/expected.h"

namespace rfc32 {

enum class LogonKind {
  ApplicationServer,  // one server: host and system number (a gateway may be named too)
  LoadBalanced,       // a server of a logon group, chosen by the system's message server
  R2Gateway,          // an R/2 system, through its gateway
};

struct OpenRequest {
  OpenRequest() = default;
  OpenRequest(OpenRequest&&) = default;
  OpenRequest(const OpenRequest&) = delete;
  OpenRequest& operator=(const OpenRequest&) = delete;
  ~OpenRequest() { kolvameno::wipe(password); }

  const char* operation = "RfcOpen";  // "RfcOpen" or "RfcOpenEx"
  bool from_destination_file = false;  // RfcOpenEx: the route comes from SapRfc.ini
  LogonKind kind = LogonKind::ApplicationServer;
  std::string destination;

  // An application server (host, system number 0 to 99 for an entry, any number for a
  // record) and the gateway fields; for R/2 the gateway alone.
  std::string host;
  int sysnr = 0;
  std::string gwhost;
  std::string gwservice;

  // Load-balanced logon: the message server (its host and system ID always given, the
  // service may be empty), the system ID and the logon group (empty: PUBLIC).
  std::string mshost;
  std::string msserv;
  std::string system_id;
  std::string group;

  // The logon. User and password come without the blank padding at their end.
  std::string client;
  std::string user;
  std::string password;
  std::string language;
  int trace = 0;  // the record's trace flag (an entry's TRACE is among the options)

  // The entry's keys that are passed on as they are (SAPROUTER, SNC_..., TRACE).
  std::vector<std::pair<std::string, std::string>> options;
};

// The request of an RfcOpen record; the failure of a record that names no connection (none
// given, a mode other than 0 and 1).
Expected<OpenRequest> request_from_options(const RfcOpenOptions* options);

// The request of an RfcOpenEx connect string, its destination looked up in SapRfc.ini in the
// working directory; the failure when the string, the file or the entry cannot be used. No
// failure repeats the connect string (it holds the password).
Expected<OpenRequest> request_from_connect_string(const char* connect_string);

// Fills the route of `request` (its kind, hosts, system number or logon group) from its
// SapRfc.ini entry; the failure of an entry that cannot be opened (its TYPE, a SYSNR that is
// no two digits, a logon group without message server or system ID).
struct Destination;
Expected<void> route_request(const Destination& entry, OpenRequest& request);

// The failure of a request that a backend cannot open (no route, a kind it cannot reach):
// a misuse of the record for RfcOpen, a destination not usable for RfcOpenEx.
[[gnu::cold]] ErrorRecord request_refused(const OpenRequest& request, std::string message);

// Where a request is opened, for the internal status and the trace: "RfcOpen", or
// "RfcOpenEx destination PRD".
std::string request_origin(const OpenRequest& request);

// The internal status of a failure of the logon `request` asks for, at `partner` as the
// backend names it: the operation, the partner and whom it logs on as ("RfcOpen partner
// 127.0.0.1:3300 client 100 user MONITOR"). Never the password.
std::string logon_status(const OpenRequest& request, const std::string& partner);

// The port a port number names: 1 to 65535, in decimal digits. Nothing for any other text.
std::optional<std::uint16_t> port_number(const std::string& text);

// The port a gateway service names: a port number (port_number()) or "sapgwNN" (in any
// letter case: port 3300 + NN). Nothing for a text that is neither.
std::optional<std::uint16_t> service_port(const std::string& service);

// Sets `target` to a user or password as it travels: `text` without the blank padding at
// its end. Written in place, so that a password leaves no copy behind in a temporary.
void assign_without_padding(std::string& target, std::string_view text);

}  // namespace rfc32
