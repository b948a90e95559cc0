/*
 * Turns one measured value into a channel of the dialect that report_style() names and appends it
 * to the shared result document. Two dialects get plain lines with a shortened unit, the others a
 * Result element. The process-wide counter goes up before the dialect is chosen, so a channel's
 * number depends on call order alone. print_item_channel takes the same path between two
 * clearings, so whatever the document held before is dropped.
 */
#include "report/channels.h"

#include <optional>
#include <string>

#include "base/platform/console.h"
#include "report/report_style.h"
#include "report/result_document.h"
#include "report/time_text.h"

namespace kolvameno {

namespace {

int counter = 0;

// The unit as the text dialects print it.
std::string_view display_unit(std::string_view unit) {
  if (unit.empty()) return "#";
  if (unit == "PerCent") return "%";
  if (unit == kTimeUnit) return "mSec";
  return unit;
}

std::string channel_name(std::string_view key, std::string_view label) {
  std::string name(key.empty() ? label : key);
  for (char& c : name) {
    if (c == ' ' || c == '/' || c == '\\') c = '_';
  }
  // Only the first point is replaced: "PRD 1.2.3" becomes "PRD_1_2.3".
  const std::size_t point = name.find('.');
  if (point != std::string::npos) name[point] = '_';
  return name;
}

}  // namespace

int channel_counter() { return counter; }
void reset_channel_counter() { counter = 0; }

void AddChannel(std::string_view key, std::string_view label, std::string_view value,
                std::string_view unit) {
  ++counter;
  const ReportStyle& style = report_style();
  switch (style.output_mode) {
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
      if (style.selected_channel) {
        // The counter runs on across print_item_channel calls: with channel 2 selected, the first
        // system adds nothing and the second its bare value, without label, unit or line break.
        if (*style.selected_channel == counter) append_document(value);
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
  text.append("\n<Result><Channel>").append(document_form(label)).append("</Channel>");
  // An empty unit leaves both elements out, where the text dialects show "#".
  if (!unit.empty()) {
    text.append("\n<Unit>Custom</Unit>")
        .append("\n<CustomUnit>")
        .append(document_form(unit))
        .append("</CustomUnit>");
  }
  text.append("\n<Value>").append(document_form(value)).append("</Value></Result>\n");
  append_markup(text);
}

void print_item_channel(std::string_view label, std::int32_t milliseconds) {
  clear_document();
  AddChannel("", label, FormatMilliseconds(milliseconds), kTimeUnit);
  platform::print(document_text());
  platform::flush_output();
  clear_document();
}

}  // namespace kolvameno
