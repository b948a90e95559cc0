// The parameter text as a character buffer with ends.
//
// The sensor finds keywords in the upper-cased text and copies their values from the text
// as typed, position for position. When a run shortens the typed text it only sets an end:
// the characters behind it stay in place, and a reader that starts at a position behind an
// end still finds them. The buffer is as long as the text typed.
#pragma once

#include <string>
#include <string_view>

namespace kolvameno {

class ParameterText {
 public:
  ParameterText() = default;
  explicit ParameterText(std::string text) : buffer_(std::move(text)) {}

  // The text up to its first end.
  std::string_view text() const;

  // The characters from `position` up to the next end; empty past the buffer.
  std::string_view from(std::size_t position) const;

  // Sets an end at `position` (inside the buffer; ignored past it).
  void set_end(std::size_t position);

  // Replaces every `from` by `to` in the text before the first end.
  void replace_in_text(char from, char to);

  // The whole buffer, ends included as NUL characters.
  const std::string& buffer() const { return buffer_; }

 private:
  std::string buffer_;
};

}  // namespace kolvameno
