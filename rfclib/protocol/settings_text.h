// Text helpers for the small Key=Value files both sides read (Rfc32.cfg, SapRfc.ini and the
// simulator's configuration): blanks around keys and values do not count, and keys compare
// without regard to case.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace kolvameno::protocol {

inline std::string_view trim_blanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

inline std::string upper_cased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace kolvameno::protocol
