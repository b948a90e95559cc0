// The small Key=Value files that the programs read: Kolvameno.cfg, Rfc32.cfg, SapRfc.ini and
// the simulator's configuration. One reader takes their lines apart; the few rules in which
// the formats differ are its options, and what a line means (and every message about it)
// stays with the format's own reader.
//
// What every format has: lines end in LF or CR LF (a last line without one counts too);
// blanks and tabs around a line, its key and its value do not count; blank lines and comment
// lines are skipped; a line's number counts every line of the text, from 1; a UTF-8
// byte-order mark in front of the first line, as Windows editors write one, is skipped
// (base/text_encoding.h; a text saved as UTF-16 is for the format's reader to refuse, with
// the file's name).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/text_encoding.h"

namespace kolvameno {

// `text` without the blanks and tabs at its ends.
inline std::string_view trim_blanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// How keys compare when the reader looks for repeated ones. A key is always handed out as
// the file spells it; a format that has one spelling folds it itself.
enum class KeyCase {
  Exact,  // "Backend" and "backend" are two keys
  Any,    // letter case does not count (by the ASCII rules of base/ascii.h)
};

enum class RepeatedKeys {
  // A key given again (within the same section) comes marked `repeated`: the format's
  // reader refuses it with its own message, at the point of its checks where it belongs.
  Marked,
  // Every occurrence is a line like any other, in the order of the file: a format whose
  // reader assigns them keeps the last, and one where a key begins an entry (SapRfc.ini's
  // DEST=) sees each.
  EachInOrder,
};

struct KeyValueFormat {
  // A line whose first character (blanks aside) is one of these is a comment.
  std::string_view comment_marks;
  KeyCase key_case = KeyCase::Exact;
  RepeatedKeys repeated_keys = RepeatedKeys::Marked;
  // A line that begins with '[' is a section header, whatever else it holds; repeated keys
  // count within a section.
  bool sections = false;
};

enum class LineKind {
  Setting,    // Key=Value: key and value are before and after the first '='
  Section,    // a section header (KeyValueFormat::sections), whole in `text`
  Malformed,  // neither: a line without '='
};

struct KeyValueLine {
  int number = 0;
  LineKind kind = LineKind::Setting;
  std::string_view text;   // the whole line, without its line end and the blanks at its ends
  std::string_view key;    // of a Setting; may be empty ("=value")
  std::string_view value;  // of a Setting; may be empty
  bool repeated = false;   // a Setting whose key was given before (RepeatedKeys::Marked only)
};

// Hands out the lines of `text` that are neither blank nor comments, one at a time, so that
// a format's reader meets a problem on an earlier line before any on a later one. The text
// must outlive the reader and its lines, which point into it.
class KeyValueReader {
 public:
  KeyValueReader(std::string_view text, const KeyValueFormat& format)
      : rest_(without_utf8_bom(text)), format_(format) {}

  // The next line, or nothing after the last.
  std::optional<KeyValueLine> next();

 private:
  std::string_view rest_;
  KeyValueFormat format_;
  int number_ = 0;
  std::set<std::string> keys_seen_;  // of the current section, as compared
};

}  // namespace kolvameno
