#include "report/channels.h"

#include <optional>
#include <string>

#include "base/ascii.h"
#include "report/result_document.h"
#include "run/run_state.h"

namespace kolvameno {

namespace {

int counter = 0;

// The unit as the text dialects print it.
std::string_view display_unit(std::string_view unit) {
  if (unit.empty()) return "#";
  if (unit == "PerCent") return "%";
  if (unit == "TimeResponse") return "mSec";
  return unit;
}

std::string channel_name(std::string_view key, std::string_view label) {
  std::string name(key.empty() ? label : key);
  for (char& c : name) {
    if (c == ' ' || c == '/' || c == '\\') c = '_';
  }
  const std::size_t point = name.find('.');
  if (point != std::string::npos) name[point] = '_';
  return name;
}

// The channel number written after the first "CH=" of the parameter text, or nothing when
// there is no "CH=". The digits are read from the text as typed at the same positions, at
// most three characters and not past a ','; like a decimal conversion, blanks are skipped,
// a sign is allowed and no digits give 0. A shortened text is read as the buffer it is: the
// characters behind an end are still there.
std::optional<int> selected_channel() {
  const RunState& state = run_state();
  const std::size_t keyword = state.run_parameters.find("CH=");
  if (keyword == std::string::npos) return std::nullopt;
  std::string_view digits = state.raw_parameters.from(keyword + 3).substr(0, 3);
  digits = digits.substr(0, digits.find(','));
  std::size_t at = 0;
  while (at < digits.size() && is_white_space(digits[at])) ++at;
  bool negative = false;
  if (at < digits.size() && (digits[at] == '+' || digits[at] == '-')) negative = digits[at++] == '-';
  int number = 0;
  for (; at < digits.size() && is_digit(digits[at]); ++at) {
    number = number * 10 + (digits[at] - '0');
  }
  return negative ? -number : number;
}

}  // namespace

int channel_counter() { return counter; }
void reset_channel_counter() { counter = 0; }

void AddChannel(std::string_view key, std::string_view label, std::string_view value,
                std::string_view unit) {
  ++counter;
  switch (run_state().output_mode) {
    case OutputMode::Dunmoric: {
      const std::string name = channel_name(key, label);
      std::string text;
      text.append("\n\nMessage.").append(name).append(": ").append(label);
      text.append(" (").append(display_unit(unit)).append(")");
      text.append("\nStatistic.").append(name).append(": ").append(value);
      append_document(text);
      return;
    }
    case OutputMode::Ferrask: {
      if (const std::optional<int> selected = selected_channel()) {
        if (*selected == counter) append_document(value);
        return;
      }
      std::string text;
      text.append("\n> ").append(label).append(": ").append(value);
      text.append(" ").append(display_unit(unit));
      append_document(text);
      return;
    }
    case OutputMode::ExeXml:
    case OutputMode::Mirvale:
    case OutputMode::Lobrine:
      break;
  }
  std::string text;
  text.append("\n<Result><Channel>").append(label).append("</Channel>");
  if (!unit.empty()) {
    text.append("\n<Unit>Custom</Unit>").append("\n<CustomUnit>").append(unit).append("</CustomUnit>");
  }
  text.append("\n<Value>").append(value).append("</Value></Result>\n");
  append_document(text);
}

}  // namespace kolvameno
