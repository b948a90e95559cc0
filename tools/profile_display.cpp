#include "tools/profile_display.h"

#include "base/visible_text.h"

namespace kolvameno::tool {

std::string shown_value(std::string_view value) {
  // Control characters as \xHH, backslashes doubled, the 8-bit letters as they are; and the
  // quotes around the value escaped inside it.
  std::string text = "\"";
  for (const char c : visible_text(value, true)) {
    if (c == '"') text.push_back('\\');
    text.push_back(c);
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
