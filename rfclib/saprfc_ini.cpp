/*
 * Finds a named destination in ini text and turns it into a route. look_up_destination tries a
 * file of the destination's own first and then the common one, with find_destination scanning
 * either text. The entry found can then go to destination_route, which checks its type and system
 * number before the routing functions choose host and port.
 */
#include "rfclib/saprfc_ini.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/key_value.h"
#include "base/platform/files.h"
#include "base/platform/regular_file.h"

namespace rfc32 {

using kolvameno::trim_blanks;
using kolvameno::upper_cased;

std::optional<Destination> find_destination(std::string_view ini_text,
                                            std::string_view destination) {
  const std::string wanted = upper_cased(destination);
  std::optional<Destination> current;
  std::size_t at = 0;
  while (at < ini_text.size()) {
    // The last line may lack its newline: find then gives npos, std::min makes that the end of the
    // text, and `at` lands one past it, which ends the loop.
    const std::size_t end = std::min(ini_text.find('\n', at), ini_text.size());
    std::string_view line = ini_text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_blanks(line);
    if (line.empty() || line[0] == '*' || line[0] == '#' || line[0] == ';') continue;
    // Only the first '=' divides the line, so a value may itself contain '='.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = upper_cased(trim_blanks(line.substr(0, equals)));
    const std::string value(trim_blanks(line.substr(equals + 1)));
    if (key == "DEST") {
      // Any further DEST ends the entry, even one with the same name, so the first of two equal
      // names counts.
      if (current) return current;  // the entry wanted has ended
      if (upper_cased(value) == wanted) {
        current = Destination{};
        current->name = value;
      }
      continue;
    }
    if (!current) continue;
    // An empty TYPE= replaces the default A, and destination_route then refuses it. When a key is
    // repeated within the entry, its last value stays.
    if (key == "TYPE") current->type = upper_cased(value);
    else if (key == "ASHOST") current->ashost = value;
    else if (key == "SYSNR") current->sysnr = value;
    else if (key == "GWHOST") current->gwhost = value;
    else if (key == "GWSERV") current->gwserv = value;
  }
  return current;
}

namespace {

// A destination file of the working directory, read whole or refused (Windows: shared for
// deletion, so that a check replacing SapRfc.ini meanwhile is not held up).
kolvameno::platform::FileContent read_destination_file(const std::string& name) {
  const std::optional<std::string> path = kolvameno::platform::native_path(name);
  if (!path) return {};
  return kolvameno::platform::read_regular_file(*path, kSapRfcIniLimit);
}

}  // namespace

std::optional<Destination> look_up_destination(const std::string& destination,
                                               std::string& state, std::string& error) {
  // The name becomes part of a file name, so one with a path separator or a colon could lead out
  // of the working directory; it is looked up in the common file only.
  if (destination.find_first_of("\\/:") == std::string::npos) {
    const auto own = read_destination_file(kDestinationFilePrefix + destination);
    // An own file that cannot be read, or that lacks the entry, is no failure: the search goes on
    // below without reporting it.
    if (own.bytes) {
      if (auto entry = find_destination(*own.bytes, destination)) return entry;
    }
  }
  const auto ini = read_destination_file(kSapRfcIniName);
  if (!ini.bytes) {
    const bool missing = ini.refusal == kolvameno::platform::FileRefusal::Missing;
    state = missing ? "DESTINATION NOT FOUND" : "INVALID SETTINGS";
    error = std::string(kSapRfcIniName) + " " +
            (missing ? "not found in the working directory" : ini.reason);
    return std::nullopt;
  }
  auto entry = find_destination(*ini.bytes, destination);
  if (!entry) {
    state = "DESTINATION NOT FOUND";
    error = "destination " + destination + " not found in " + kSapRfcIniName;
  }
  return entry;
}

std::optional<Route> destination_route(const Destination& entry, std::string& error) {
  if (entry.type == "2") return gateway_route(entry.gwhost, entry.gwserv, error);
  if (entry.type != "A") {
    error = "destination " + entry.name + " has TYPE=" + entry.type +
            ", which this library cannot open";
    return std::nullopt;
  }
  int sysnr = 0;
  if (!entry.sysnr.empty()) {
    // An empty SYSNR has kept 0 by now, which means port 3300. One or two digits are accepted, so
    // 7 and 07 both give 3307. A bad SYSNR is refused even when a complete gateway would have made
    // it unnecessary.
    const bool digits = entry.sysnr.size() <= 2 &&
                        std::all_of(entry.sysnr.begin(), entry.sysnr.end(), [](char c) {
                          return kolvameno::is_digit(c);
                        });
    if (!digits) {
      error = "destination " + entry.name + " has SYSNR=" + entry.sysnr + ", not 00 to 99";
      return std::nullopt;
    }
    sysnr = std::stoi(entry.sysnr);
  }
  return server_route(entry.ashost, sysnr, entry.gwhost, entry.gwserv, error);
}

}  // namespace rfc32
