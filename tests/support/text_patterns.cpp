/*
 * Wraps std::regex for tests: each call compiles its pattern afresh and hands back plain strings,
 * vectors or a bool, so callers see no regex types. A malformed pattern throws std::regex_error
 * out of the call.
 */
#include "support/text_patterns.h"

#include <regex>

namespace kvtest {

namespace {

// Index 0 is the whole match. A group that took no part gives an empty string, so the groups after
// it keep their index.
std::vector<std::string> groups(const std::smatch& match) {
  std::vector<std::string> found;
  for (const auto& group : match) found.push_back(group.str());
  return found;
}

}  // namespace

std::string replace_matches(const std::string& text, const std::string& pattern,
                            const std::string& with) {
  return std::regex_replace(text, std::regex(pattern), with);
}

bool matches_whole(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

std::vector<std::string> whole_match(const std::string& text, const std::string& pattern) {
  std::smatch match;
  const std::regex expression(pattern);
  return std::regex_match(text, match, expression) ? groups(match) : std::vector<std::string>{};
}

std::vector<std::string> first_match(const std::string& text, const std::string& pattern) {
  std::smatch match;
  const std::regex expression(pattern);
  return std::regex_search(text, match, expression) ? groups(match) : std::vector<std::string>{};
}

std::vector<std::vector<std::string>> every_match(const std::string& text,
                                                  const std::string& pattern) {
  const std::regex expression(pattern);
  std::vector<std::vector<std::string>> found;
  // The iterator keeps a pointer to the expression, which must therefore be a named object that
  // outlives the loop.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
       it != std::sregex_iterator(); ++it) {
    found.push_back(groups(*it));
  }
  return found;
}

}  // namespace kvtest
