/*
 * Reads a run's options out of its parameter text, which RunState holds twice: upper-cased, where
 * the keywords are searched, and as typed, from which names and values that keep their case are
 * cut. A position found in the first serves as an offset into the second, so the two must stay
 * aligned character for character. The item run therefore puts its listing's text into both before
 * it asks for the report style.
 */
#include "run/keywords.h"

#include "base/ascii.h"
#include "config/sensor_listing.h"

namespace kolvameno {

namespace {

// The typed text behind the first `keyword` of the upper-cased one; nothing without it.
std::optional<std::string_view> typed_after(const RunState& state, std::string_view keyword) {
  const std::size_t position = state.run_parameters.find(keyword);
  if (position == std::string::npos) return std::nullopt;
  return state.raw_parameters.from(position + keyword.size());
}

}  // namespace

std::optional<std::string> item_keyword(const RunState& state) {
  constexpr std::string_view keyword = "ITEM=";
  const std::size_t position = state.run_parameters.find(keyword);
  if (position == std::string::npos) return std::nullopt;
  const std::string& upper = state.run_parameters;
  const std::string_view typed = state.raw_parameters.text();
  std::string name;
  // The typed text can be the shorter one, as the item run cuts its " @" tail, so both lengths
  // bound the loop.
  for (std::size_t at = position + keyword.size();
       at < upper.size() && at < typed.size() && name.size() < kItemNameWidth; ++at) {
    if (upper[at] == ' ' || upper[at] == ',') break;
    // A colon turns into a blank without ending the name: "ITEM=a:b,START" gives "a b".
    name.push_back(typed[at] == ':' ? ' ' : typed[at]);
  }
  return name;
}

bool has_echo_mark(const RunState& state) {
  return state.run_parameters.find_first_of("#@$%") != std::string::npos;
}

bool has_trial_mark(const RunState& state) {
  return state.run_parameters.find('@') != std::string::npos;
}

std::string transaction_code(const RunState& state) {
  const std::optional<std::string_view> rest = typed_after(state, "TRANID=");
  if (!rest) return {};
  // Searching from 1 keeps a separator right behind the keyword from ending the code.
  return upper_cased(rest->substr(0, rest->find_first_of(" ,", 1)));
}

bool has_start_option(const RunState& state) {
  return state.run_parameters.find(",START") != std::string::npos;
}

std::optional<std::string> connection_override(const RunState& state, std::string_view keyword) {
  // An empty keyword would match at position 0 and pass off the text's beginning as a value.
  if (keyword.empty()) return std::nullopt;
  const std::optional<std::string_view> value = typed_after(state, keyword);
  if (!value) return std::nullopt;
  return std::string(value->substr(0, value->find_first_of(", ")));
}

std::optional<int> selected_channel(const RunState& state) {
  const std::optional<std::string_view> typed = typed_after(state, "CH=");
  if (!typed) return std::nullopt;
  // Three characters, blanks and sign included, rule out overflow below: "CH=1234" gives 123,
  // "CH=-12" gives -12, and "CH=X" gives 0, not nothing.
  std::string_view digits = typed->substr(0, 3);
  digits = digits.substr(0, digits.find(','));
  std::size_t at = 0;
  while (at < digits.size() && is_white_space(digits[at])) ++at;
  bool negative = false;
  if (at < digits.size() && (digits[at] == '+' || digits[at] == '-')) {
    negative = digits[at++] == '-';
  }
  int number = 0;
  for (; at < digits.size() && is_digit(digits[at]); ++at) {
    number = number * 10 + (digits[at] - '0');
  }
  return negative ? -number : number;
}

std::string first_word(const RunState& state) {
  const std::string& text = state.run_parameters;
  return text.substr(0, text.find(' '));
}

ReportStyle report_style_of(const RunState& state, const Settings& settings) {
  return ReportStyle{settings.output_mode, selected_channel(state), settings.strict};
}

}  // namespace kolvameno
