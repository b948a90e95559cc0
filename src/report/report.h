// The report of one run: its result document, written in the dialect of the run's style, the
// channel counter, and what the run prints, to the output it is given.
//
// A run makes its report once its output mode and its parameter text are final and hands it
// down; the style is fixed when the report is made.
//
// The document holds at most kDocumentCapacity characters; an append that would pass the
// capacity keeps what fits and drops the rest, so no input can overrun it. Between
// begin_text and end_text the document keeps room free for what it must still hold after the
// text (the element's end, the channels, the document's end): a free text too long for the
// document is shortened inside its element, never the frame, so a document always ends
// whole. Texts go into it unchanged, in the strict PRTG mode as XML character data
// (report/xml_text.h), never cut inside an escape.
//
// The strict PRTG mode also holds each document to what PRTG takes of it: channel names
// unique within the document, no text element longer than kPrtgTextLimit, and past
// kPrtgChannelLimit channels a text that says that PRTG shows only so many.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "report/channel_names.h"
#include "report/dialect.h"
#include "report/failure.h"
#include "report/report_output.h"
#include "report/report_style.h"

namespace kolvameno {

inline constexpr std::size_t kDocumentCapacity = 4095;

// PRTG keeps the first 2,000 characters of a text, and shows at most 50 channels of a
// sensor. The text is bounded in bytes as written (an escape, a UTF-8 character counts as
// its bytes), so it never has more characters than that.
inline constexpr std::size_t kPrtgTextLimit = 2000;
inline constexpr std::size_t kPrtgChannelLimit = 50;

class Report {
 public:
  // `output` receives what the report prints; it must outlive the report.
  Report(const ReportStyle& style, ReportOutput& output);
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // The strict PRTG mode: Strict=Yes with a PRTG XML dialect. Standard output then carries
  // one well-formed document and nothing else, so that PRTG reads every check: texts go into
  // it escaped, 8-bit characters as UTF-8; console lines (the SapRfc.Ini line and the RFC
  // error report among them) go to standard error, the RFC error report also as an error
  // document; a failure's text carries its reason, a failed system's channel PRTG's warning.
  // Without it the output is as it has always been, byte for byte.
  bool strict_prtg() const { return strict_prtg_; }

  // The document as plain text. append_document() takes a text (a text element's content).
  // clear_document() empties the text that is printed next; the document it belongs to goes
  // on (an item run prints its document piece by piece) until begin_document() or an error
  // document begins the next.
  const std::string& document_text() const { return document_; }
  void clear_document();
  void append_document(std::string_view text);

  // The frame, in the dialect of the style (report/dialect.h).
  void begin_document();  // PRTG XML: the content becomes "\n<Prtg>\n"; text dialects: emptied
  void begin_text();      // PRTG XML: "\n<Text>"; text dialects: "\n# "
  // PRTG XML: "</Text>\n"; "Ferrask" with a selected channel: emptied. In the strict PRTG
  // mode a text that follows more than kPrtgChannelLimit channels of its document ends with
  // the note that PRTG shows at most that many.
  void end_text();
  void end_document();    // PRTG XML: "\n</Prtg>\n"; text dialects: "\n"

  // Replaces the content by the error document carrying `message` (the same in every mode).
  void set_error_document(std::string_view message);

  // Replaces the content by the end of a PRTG document whose head is already printed (an
  // item run's), carrying an error: "\n<Error>1</Error>\n<Text>", `message` (and the note
  // of end_text()), "</Text>\n</Prtg>\n". Only the strict PRTG mode ends an item run so.
  void set_error_ending(std::string_view message);

  // Appends one channel in the dialect. An empty `key` takes the label as the channel's name.
  // Counts every call (channel_counter()), also one that appends nothing: in "Ferrask" with a
  // selected channel only the channel of that number appends its value. In the strict PRTG
  // mode a label that the document already has gets a number (report/channel_names.h), and
  // `warning` puts the channel into PRTG's warning state; in the other modes neither is
  // written.
  void add_channel(std::string_view key, std::string_view label, std::string_view value,
                   std::string_view unit, bool warning = false);
  // The number of add_channel calls of this report; the first channel is number 1.
  int channel_counter() const { return channel_counter_; }

  // Prints the document as it stands, followed by `tail`.
  void print_document(std::string_view tail = {});

  // The text of `failure` as this report's error document carries it: its message, in the
  // strict PRTG mode completed by its reason after " - ".
  std::string failure_text(const Failure& failure) const;

  // Replaces the document by the error document with the failure's text and prints it. The
  // reason of a file that cannot be read at all is told besides (tell_unreadable_file, with
  // the run's `console_echo`). Returns kFailureExitCode, for the run to end with.
  int report_failure(const Failure& failure, bool console_echo);

  // Tells why a file cannot be read at all (Failure::unreadable_file), where the documented
  // message does not say it: as an error block in the trace file in every mode, and as the
  // console line "* " + reason only where it cannot land in what PRTG reads: in a trial from
  // a console (`console_echo`, the marks # @ $ %) or in the strict PRTG mode, whose console
  // lines go to standard error. A line before the document would make PRTG fail to read it.
  void tell_unreadable_file(std::string_view reason, bool console_echo);

  // Console lines: what the sensor prints besides its result document (the progress lines
  // of a trial from a console, the SapRfc.Ini line of a per-destination file, the RFC error
  // report). They go to standard output, as they always have; in the strict PRTG mode to
  // standard error, which PRTG keeps out of the result.
  void print_console(std::string_view text);

  // Pushes what was printed to the reader at once.
  void flush();

 private:
  std::size_t room() const;
  void append_raw(std::string_view text);
  std::string document_form(std::string_view text, std::size_t limit = std::string::npos) const;
  std::string channel_note() const;
  void set_with_message(std::string_view head, std::string_view message,
                        std::string_view note);

  const Dialect& dialect_;
  const std::optional<int> selected_channel_;
  const bool strict_prtg_;
  ReportOutput& output_;
  std::string document_;
  bool text_open_ = false;
  std::size_t text_start_ = 0;  // where the open text element's content begins
  std::string text_note_;       // what end_text() adds to the open text element
  int channel_counter_ = 0;
  ChannelNames channel_names_;  // of the document, kept in the strict PRTG mode
};

}  // namespace kolvameno
