// Regular expressions for tests, built in one place: <regex> costs more to compile than
// most test files, and every file that includes it compiles its templates again. Patterns
// are ECMAScript, as std::regex reads them by default.
#pragma once

#include <string>
#include <vector>

namespace kvtest {

// `text` with every match of `pattern` replaced by `with` ("$1" names a group).
std::string replace_matches(const std::string& text, const std::string& pattern,
                            const std::string& with);

// Whether `pattern` matches the whole of `text`.
bool matches_whole(const std::string& text, const std::string& pattern);

// The groups of the whole `text` matched by `pattern` (0: the whole match); empty when it
// does not match.
std::vector<std::string> whole_match(const std::string& text, const std::string& pattern);

// The groups of the first match of `pattern` in `text`; empty when nothing matches.
std::vector<std::string> first_match(const std::string& text, const std::string& pattern);

// The groups of every match of `pattern` in `text`, in their order.
std::vector<std::vector<std::string>> every_match(const std::string& text,
                                                  const std::string& pattern);

}  // namespace kvtest
