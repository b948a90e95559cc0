/*
 * Holds the constant frames of the output dialects and picks one for a style. Each Dialect carries
 * a pointer to the function that turns one ChannelText into its piece of the document. Report
 * keeps the chosen Dialect by reference, writes the frame strings around the text and channels,
 * and calls that pointer once per add_channel(). The functions share no state and return their
 * piece as a new string.
 */
#include "report/dialect.h"

#include "report/time_text.h"

namespace kolvameno {

namespace {

// The unit as the text dialects print it.
std::string_view display_unit(std::string_view unit) {
  if (unit.empty()) return "#";
  if (unit == "PerCent") return "%";
  if (unit == kTimeUnit) return "mSec";
  return unit;
}

// The statistic lines' name of a channel: the key, or the label without one, with blanks and
// slashes as '_', and its first point too.
std::string statistic_name(const ChannelText& channel) {
  std::string name(channel.key.empty() ? channel.label : channel.key);
  for (char& c : name) {
    if (c == ' ' || c == '/' || c == '\\') c = '_';
  }
  // Only the first point is replaced, so "CPU.Load/1.5" becomes "CPU_Load_1.5".
  const std::size_t point = name.find('.');
  if (point != std::string::npos) name[point] = '_';
  return name;
}

// Puts label, unit and value between the tags as they come; any escaping has to be done before, as
// Report::document_form() does in the strict PRTG mode.
std::string xml_channel(const ChannelText& channel) {
  std::string text;
  text.append("\n<Result><Channel>").append(channel.label).append("</Channel>");
  // Without a unit both unit elements are left out, unlike the text dialects, which print "#".
  if (!channel.unit.empty()) {
    text.append("\n<Unit>Custom</Unit>\n<CustomUnit>").append(channel.unit).append("</CustomUnit>");
  }
  text.append("\n<Value>").append(channel.value).append("</Value>");
  if (channel.warning) text.append("\n<Warning>1</Warning>");
  text.append("</Result>\n");
  return text;
}

std::string statistic_lines(const ChannelText& channel) {
  const std::string name = statistic_name(channel);
  std::string text;
  text.append("\n\nMessage.").append(name).append(": ").append(channel.label);
  text.append(" (").append(display_unit(channel.unit)).append(")");
  text.append("\nStatistic.").append(name).append(": ").append(channel.value);
  return text;
}

std::string marked_line(const ChannelText& channel) {
  std::string text;
  text.append("\n> ").append(channel.label).append(": ").append(channel.value);
  text.append(" ").append(display_unit(channel.unit));
  return text;
}

// A channel that is not selected yields an empty piece, yet Report has already counted it, so
// channel numbers stay the same.
std::string selected_value(const ChannelText& channel) {
  return channel.selected ? std::string(channel.value) : std::string();
}

constexpr Dialect kPrtgXml{true, "\n<Prtg>\n", "\n<Text>", "</Text>\n", true, "\n</Prtg>\n",
                           &xml_channel};
constexpr Dialect kStatisticLines{false, "", "\n# ", "", true, "\n", &statistic_lines};
constexpr Dialect kMarkedLines{false, "", "\n# ", "", true, "\n", &marked_line};
// keeps_text is false here: end_text() then empties the document, and the "\n# " text does not
// precede the bare value.
constexpr Dialect kSelectedValue{false, "", "\n# ", "", false, "\n", &selected_value};

}  // namespace

const Dialect& dialect_of(const ReportStyle& style) {
  switch (style.output_mode) {
    case OutputMode::Dunmoric:
      return kStatisticLines;
    case OutputMode::Ferrask:
      return style.selected_channel ? kSelectedValue : kMarkedLines;
    case OutputMode::ExeXml:
    case OutputMode::Mirvale:
    case OutputMode::Lobrine:
      break;
  }
  return kPrtgXml;
}

}  // namespace kolvameno
