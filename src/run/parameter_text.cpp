/*
 * Marks ends as NULs inside a buffer whose length these methods keep, so positions stay valid.
 */
#include "run/parameter_text.h"

namespace kolvameno {

std::string_view ParameterText::text() const { return from(0); }

std::string_view ParameterText::from(std::size_t position) const {
  if (position >= buffer_.size()) return {};
  std::string_view rest(buffer_);
  rest.remove_prefix(position);
  // With no further end, find gives npos and substr takes the whole rest.
  return rest.substr(0, rest.find('\0'));
}

void ParameterText::set_end(std::size_t position) {
  if (position < buffer_.size()) buffer_[position] = '\0';
}

void ParameterText::replace_in_text(char from, char to) {
  for (char& c : buffer_) {
    if (c == '\0') break;
    if (c == from) c = to;
  }
}

}  // namespace kolvameno
