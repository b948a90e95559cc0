// The small Key=Value files that several programs read (Rfc32.cfg, SapRfc.ini, the
// simulator's configuration): blanks around keys and values do not count.
#pragma once

#include <string_view>

namespace kolvameno {

// `text` without the blanks and tabs at its ends.
inline std::string_view trim_blanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace kolvameno
