/*
 * Cuts one line after another off the front of the remaining text until one is worth reporting;
 * the position, line number and keys seen carry over between calls.
 */
#include "base/key_value.h"

#include "base/ascii.h"

namespace kolvameno {

std::optional<KeyValueLine> KeyValueReader::next() {
  while (!rest_.empty()) {
    const std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    ++number_;
    // The CR must go first: trim_blanks stops at it and would leave the blanks before it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_blanks(line);
    if (line.empty() || format_.comment_marks.find(line.front()) != std::string_view::npos) {
      continue;
    }

    KeyValueLine read;
    read.number = number_;
    read.text = line;
    if (format_.sections && line.front() == '[') {
      read.kind = LineKind::Section;
      keys_seen_.clear();
      return read;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      read.kind = LineKind::Malformed;
      return read;
    }
    // The line "a = b=c" gives key "a" and value "b=c".
    read.key = trim_blanks(line.substr(0, equals));
    read.value = trim_blanks(line.substr(equals + 1));
    if (format_.repeated_keys == RepeatedKeys::Marked) {
      std::string compared =
          format_.key_case == KeyCase::Any ? upper_cased(read.key) : std::string(read.key);
      // insert() yields false for a key already in the set, so a second "a=" is marked, the first
      // not.
      read.repeated = !keys_seen_.insert(std::move(compared)).second;
    }
    return read;
  }
  return std::nullopt;
}

}  // namespace kolvameno
