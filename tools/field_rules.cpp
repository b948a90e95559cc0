/*
 * Tells whether profile values, texts and file names will work for the sensor. The three public
 * functions are independent and keep no state: unusable_value returns a failure that its caller
 * can refuse with, while xml_warnings and hint_for_file_name return mere texts. Messages quote the
 * value through shown_value, so blanks and control characters in it stay visible.
 */
#include "tools/field_rules.h"

#include <algorithm>

#include "base/ascii.h"
#include "tools/profile_display.h"

namespace kolvameno::tool {

namespace {

// std::all_of is true for an empty range, so the empty text is ruled out first.
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// The services the library routes to: a port number or sapgwNN (port 3300 + NN).
bool is_gateway_service(std::string_view service) {
  // At most five digits reach std::stoi, so it cannot overflow: 99999 converts and then fails the
  // range test, while 00080 passes as 80.
  if (all_digits(service) && service.size() <= 5) {
    const int port = std::stoi(std::string(service));
    return port >= 1 && port <= 65535;
  }
  // The length is tested first, so substr(5) is just the two digits. Letter case does not matter:
  // SAPGW00 passes, sapgw0 and sapgw000 do not.
  return service.size() == 7 && lower_cased(service.substr(0, 5)) == "sapgw" &&
         all_digits(service.substr(5));
}

std::string named(const ProfileField& field, std::string_view value) {
  return std::string(field.name) + " " + shown_value(value);
}

// The first character of `text` that the XML takes for markup or that is no UTF-8.
std::optional<std::string> xml_hazard(std::string_view text) {
  // The first hazard ends the search, so a text gets one warning however many it holds. The cast
  // matters where char is signed: bytes from 0x80 up would compare as negative numbers.
  for (char c : text) {
    if (c == '&' || c == '<') return std::string("'") + c + "'";
    if (static_cast<unsigned char>(c) >= 0x80) return std::string("an 8-bit character");
  }
  return std::nullopt;
}

}  // namespace

// The rules go by the field's name, so a name changed in the profile's field table but not here
// would silently lose its rule. An empty value passes for Language, Hostname and Gwhost, but is
// refused for Client, Sysnr, Mode and Gwservice.
MaybeFailure unusable_value(const ProfileField& field, std::string_view value) {
  const std::string name = field.name;
  const auto unusable = [&](const char* why) { return Failure{named(field, value) + why}; };
  if (name == "Client" && !(value.size() == 3 && all_digits(value))) {
    return unusable(" is no client: the logon takes three digits, such as 100");
  }
  if (name == "Sysnr" && !(value.size() == 2 && all_digits(value))) {
    return unusable(" is no system number: the sensor takes two digits, such as 00");
  }
  if (name == "Language" && value.size() > 2) {
    return unusable(
        " is no logon language: give the two-letter ISO code (such as EN) or the SAP code of "
        "one character (such as E)");
  }
  // Compared exactly, capitals included: r/3 is refused.
  if (name == "Mode" && value != "R/2" && value != "R/3") {
    return unusable(
        " is neither R/3 (an application server) nor R/2 (a connection through a gateway)");
  }
  if ((name == "Hostname" || name == "Gwhost") && value.find_first_of(" \t") != value.npos) {
    return unusable(" holds a blank, which no host name has");
  }
  if (name == "Gwservice" && !is_gateway_service(value)) {
    return unusable(
        " is neither a port (1 to 65535) nor sapgwNN (such as sapgw00, port 3300 + NN)");
  }
  return std::nullopt;
}

std::vector<std::string> xml_warnings(const SystemProfile& profile, std::string_view file_name) {
  const std::pair<std::string, std::string_view> texts[] = {
      {"Destination " + shown_value(profile.destination), profile.destination},
      {"Hostname " + shown_value(profile.hostname), profile.hostname},
      {"the file name " + shown_value(file_name), file_name},
  };
  std::vector<std::string> warnings;
  // Each text is judged on its own, so one profile can give up to three warnings.
  for (const auto& [what, text] : texts) {
    if (const std::optional<std::string> hazard = xml_hazard(text)) {
      warnings.push_back(what + " holds " + *hazard +
                         ", which the sensor writes into its XML result as it is; PRTG "
                         "cannot read a result that holds it, unless Kolvameno.cfg sets "
                         "Strict=Yes");
    }
  }
  return warnings;
}

std::optional<std::string> hint_for_file_name(std::string_view file_name) {
  const std::string name(file_name);
  // Tested before the extension: GLOBAL.P00 has the right one and would otherwise pass without a
  // hint. Letter case is ignored, so global.p00 is caught too.
  if (upper_cased(name) == "GLOBAL.P00") {
    return "the profile name GLOBAL selects the global listing, so no single check reads " +
           name + " (a listing may still name it)";
  }
  // An extension here is a dot and exactly three characters: PRD.TXT has one, PRD.TEXT has none.
  // The length test keeps the index from wrapping below zero.
  const bool has_extension = name.size() >= 4 && name[name.size() - 4] == '.';
  if (has_extension && upper_cased(name.substr(name.size() - 4)) == ".P00") return std::nullopt;
  if (has_extension) {
    return "only the profile name " + name + ", given whole, reads this file; name it " +
           name.substr(0, name.size() - 4) + ".P00 to check it by the profile name " +
           name.substr(0, name.size() - 4);
  }
  return "a check with the profile name " + name + " reads " + name + ".P00, not " + name +
         "; name the file " + name + ".P00 (only a listing can name " + name + " as it is)";
}

}  // namespace kolvameno::tool
