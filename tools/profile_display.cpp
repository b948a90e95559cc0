#include "tools/profile_display.h"

namespace kolvameno::tool {

std::string shown_value(std::string_view value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = "\"";
  for (char c : value) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text.push_back('\\');
      text.push_back(c);
    } else if (code < 0x20 || code == 0x7F) {
      text += "\\x";
      text.push_back(kHex[code >> 4]);
      text.push_back(kHex[code & 0x0F]);
    } else {
      text.push_back(c);
    }
  }
  text.push_back('"');
  return text;
}

void print_profile(std::ostream& out, const SystemProfile& profile) {
  for (const ProfileField& f : profile_fields()) {
    const std::string& value = profile.*f.field;
    out << f.label << ' ';
    if (f.field == &SystemProfile::password) {
      out << (value.empty() ? "\"\"" : "********");
    } else {
      out << shown_value(value);
    }
    out << '\n';
  }
}

std::string base_name(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace kolvameno::tool
