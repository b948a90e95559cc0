// The sensor's upper-casing: the letters a to z become A to Z, every other character stays
// (keywords, users and markers are compared this way, whatever the locale).
#pragma once

#include <string>
#include <string_view>

namespace kolvameno {

constexpr char upper_case(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upper_cased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = upper_case(c);
  return upper;
}

}  // namespace kolvameno
