// The library's texts: Rfc32.cfg, SapRfc.ini and the entry of a destination, the connect string.
// Each parser gets the whole input; none may crash, and what they accept must hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "rfclib/core/connect_string.h"
#include "rfclib/core/library_settings.h"
#include "rfclib/core/open_request.h"
#include "rfclib/core/saprfc_ini.h"
#include "rfclib/simulator/routing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;

  if (const auto settings = rfc32::parse_settings(text, error)) {
    const rfc32::Timeouts& timeouts = settings->timeouts;
    if (timeouts.connect_ms < 1 || timeouts.connect_ms > rfc32::kMaxConnectTimeoutMs ||
        timeouts.call_ms < 1 || timeouts.call_ms > rfc32::kMaxCallTimeoutMs)
      __builtin_trap();  // a value outside what the library promises to accept
  }

  // The destination is the input's first line, the rest its SapRfc.ini.
  const std::size_t end = text.find('\n');
  const std::string_view destination = text.substr(0, end);
  const std::string_view ini = end == std::string_view::npos ? "" : text.substr(end + 1);
  if (const auto entry = rfc32::find_destination(ini, destination)) {
    // The entry found is the one of that destination, whatever the letter case.
    if (!kolvameno::equals_ignoring_case(entry->name, destination)) __builtin_trap();
    rfc32::OpenRequest request;
    if (rfc32::route_request(*entry, request)) {
      if (request.kind == rfc32::LogonKind::LoadBalanced) {
        if (request.mshost.empty() || request.system_id.empty()) __builtin_trap();
      } else if (const auto route = rfc32::simulator::request_route(request, error)) {
        if (route->host.empty() || route->port == 0) __builtin_trap();
      }
    }
  }

  if (const auto fields = rfc32::parse_connect_string(text)) {
    if (fields->destination.empty()) __builtin_trap();  // DEST is needed
  }

  // Split at NUL bytes, the input is the five fields of a connect string, as the sensor
  // builds it. Whatever the password holds, every field comes back as it went, as long as
  // the fields a site writes hold no key of the field that follows them.
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; parts.size() < 5;) {
    const std::size_t nul = text.find('\0', at);
    parts.push_back(text.substr(at, nul == std::string_view::npos ? std::string_view::npos
                                                                   : nul - at));
    if (nul == std::string_view::npos) break;
    at = nul + 1;
  }
  if (parts.size() == 5) {
    const auto holds = [](std::string_view value, std::string_view key) {
      return kolvameno::upper_cased(value).find(key) != std::string::npos;
    };
    const std::string_view client = parts[0], user = parts[1], password = parts[2],
                           language = parts[3], destination = parts[4];
    const bool fits = !holds(client, " USER=") && !holds(user, " PASSWD=") &&
                      !holds(language, " LANG=") && !holds(destination, " DEST=") &&
                      !destination.empty();
    if (fits) {
      const std::string built = "CLIENT=" + std::string(client) + " USER=" + std::string(user) +
                                " PASSWD=" + std::string(password) + " LANG=" +
                                std::string(language) + " DEST=" + std::string(destination);
      const auto fields = rfc32::parse_connect_string(built);
      if (!fields || fields->client != client || fields->user != user ||
          fields->password != password || fields->language != language ||
          fields->destination != destination)
        __builtin_trap();
    }
  }
  return 0;
}
