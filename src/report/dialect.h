// The output dialects as data: for each, the strings of a document's frame and the form of a
// channel. The output mode is branched on here, in dialect_of(), and nowhere else in the
// report.
#pragma once

#include <string>
#include <string_view>

#include "report/report_style.h"

namespace kolvameno {

// One channel as the report hands it to its dialect: the label, value and unit in document
// form (report/report.h), the key as given.
struct ChannelText {
  std::string_view key;  // empty: the label names the channel
  std::string_view label;
  std::string_view value;
  std::string_view unit;  // empty: none
  bool selected = false;  // the channel's number is the one "CH=" selects
  bool warning = false;   // PRTG XML: the channel is in its warning state
};

struct Dialect {
  // PRTG XML, the dialect to which the strict PRTG mode applies.
  bool prtg_xml;
  std::string_view document_head;  // what begin_document leaves in the document
  std::string_view text_head;      // begins the text element
  std::string_view text_tail;      // ends it
  // False: ending the text element empties the document, so that only the selected
  // channel's value is reported.
  bool keeps_text;
  std::string_view document_tail;
  // The channel's piece of the document; empty for a channel the dialect leaves out.
  std::string (*channel)(const ChannelText& channel);
};

// The dialect of `style`: "EXEXML", "Mirvale" and "Lobrine" write PRTG XML (they differ
// only in how the profile is located), "Dunmoric" statistic lines, "Ferrask" marked lines
// or, with a selected channel, that channel's bare value alone.
const Dialect& dialect_of(const ReportStyle& style);

}  // namespace kolvameno
