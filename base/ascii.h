// Letter case and blanks by the ASCII rules alone, whatever the locale.
//
// Every program of the project compares keywords, users, keys and file names this way: the
// letters a to z and A to Z are the only ones with a case, and no other byte ever changes.
#pragma once

#include <string>
#include <string_view>

namespace kolvameno {

constexpr char upper_case(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char lower_case(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string upper_cased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = upper_case(c);
  return upper;
}

inline std::string lower_cased(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = lower_case(c);
  return lower;
}

constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper_case(a[i]) != upper_case(b[i])) return false;
  }
  return true;
}

constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The blanks of a Key=Value line: the blank and the tab.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// White space as a decimal conversion skips it: blank, tab, line feed, vertical tab, form
// feed and carriage return.
constexpr bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace kolvameno
