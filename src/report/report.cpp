#include "report/report.h"

#include <algorithm>

#include "report/messages.h"
#include "report/xml_text.h"

namespace kolvameno {

namespace {

// Room kept free while the text element is open, for all that must still follow it in a
// document: the element's end, the four channels of a check (each well under 200
// characters) and the document's end. So a free text too long for the document is
// shortened inside its element, and the document still closes whole.
constexpr std::size_t kClosingRoom = 1024;

// The frame of the error document around its message, and of the error that ends a
// document begun before.
constexpr std::string_view kErrorHead = "<Prtg>\n<Error>1</Error>\n<Text>";
constexpr std::string_view kErrorTail = "</Text>\n</Prtg>\n";
constexpr std::string_view kErrorEndingHead = "\n<Error>1</Error>\n<Text>";

// The trace block of a file that cannot be read: who wrote it, and what kind of error.
constexpr std::string_view kTraceWriter = "Kolvameno";
constexpr std::string_view kUnreadableFileKey = "UNREADABLE_FILE";

}  // namespace

Report::Report(const ReportStyle& style, ReportOutput& output)
    : dialect_(dialect_of(style)),
      selected_channel_(style.selected_channel),
      strict_prtg_(style.strict && dialect_.prtg_xml),
      output_(output) {
  document_.reserve(kDocumentCapacity);
}

// What may still be appended.
std::size_t Report::room() const {
  std::size_t limit = kDocumentCapacity;
  if (text_open_) {
    limit -= kClosingRoom;
    // PRTG keeps no more of a text; the note that end_text() adds is kept free.
    if (strict_prtg_) {
      limit = std::min(limit, text_start_ + kPrtgTextLimit - text_note_.size());
    }
  }
  return document_.size() < limit ? limit - document_.size() : 0;
}

// Markup, and texts in their document form.
void Report::append_raw(std::string_view text) { document_.append(text.substr(0, room())); }

// A text in its document form, at most `limit` bytes.
std::string Report::document_form(std::string_view text, std::size_t limit) const {
  if (strict_prtg_) return xml_text(text, limit);
  return std::string(text.substr(0, limit));
}

// In the strict PRTG mode, past kPrtgChannelLimit channels of the document: the note that
// PRTG shows only so many (as document text: it holds nothing to escape).
std::string Report::channel_note() const {
  if (!strict_prtg_ || channel_names_.count() <= kPrtgChannelLimit) return {};
  return msg::channels_beyond_limit(kPrtgChannelLimit, channel_names_.count());
}

// The content becomes `head`, the message, `note` and kErrorTail. A message too long for the
// document (or, in the strict PRTG mode, for PRTG's text) is cut, never the frame or the
// note: the monitoring host must still read a whole document.
void Report::set_with_message(std::string_view head, std::string_view message,
                              std::string_view note) {
  std::size_t limit = kDocumentCapacity - head.size() - note.size() - kErrorTail.size();
  if (strict_prtg_) limit = std::min(limit, kPrtgTextLimit - note.size());
  // The message may be a view of the document itself: it is copied before the content goes.
  const std::string text = document_form(message, limit);
  clear_document();
  append_raw(head);
  append_raw(text);
  append_raw(note);
  append_raw(kErrorTail);
}

void Report::clear_document() {
  document_.clear();
  text_open_ = false;
}

void Report::append_document(std::string_view text) { append_raw(document_form(text, room())); }

void Report::begin_document() {
  clear_document();
  channel_names_.clear();
  append_raw(dialect_.document_head);
}

void Report::begin_text() {
  append_raw(dialect_.text_head);
  text_start_ = document_.size();
  text_note_ = channel_note();
  text_open_ = true;
}

void Report::end_text() {
  text_open_ = false;
  append_raw(text_note_);
  text_note_.clear();
  append_raw(dialect_.text_tail);
  if (!dialect_.keeps_text) clear_document();
}

void Report::end_document() { append_raw(dialect_.document_tail); }

void Report::set_error_document(std::string_view message) {
  // A document of its own: the channels printed before are not part of it.
  channel_names_.clear();
  set_with_message(kErrorHead, message, {});
}

void Report::set_error_ending(std::string_view message) {
  set_with_message(kErrorEndingHead, message, channel_note());
}

void Report::add_channel(std::string_view key, std::string_view label, std::string_view value,
                         std::string_view unit, bool warning) {
  ++channel_counter_;
  // PRTG keeps one channel per name; a second one of the same name would take the first's
  // place.
  const std::string name = strict_prtg_ ? channel_names_.unique(label) : std::string(label);
  const std::string label_text = document_form(name);
  const std::string value_text = document_form(value);
  const std::string unit_text = document_form(unit);
  const ChannelText channel{key,       label_text, value_text, unit_text,
                            selected_channel_ == channel_counter_, strict_prtg_ && warning};
  append_raw(dialect_.channel(channel));
}

void Report::print_document(std::string_view tail) {
  output_.print(document_);
  if (!tail.empty()) output_.print(tail);
}

std::string Report::failure_text(const Failure& failure) const {
  if (!strict_prtg_ || failure.reason.empty()) return failure.message;
  return failure.message + " - " + failure.reason;
}

int Report::report_failure(const Failure& failure, bool console_echo) {
  if (failure.unreadable_file) tell_unreadable_file(failure.reason, console_echo);
  set_error_document(failure_text(failure));
  print_document();
  return kFailureExitCode;
}

void Report::tell_unreadable_file(std::string_view reason, bool console_echo) {
  if (console_echo || strict_prtg_) print_console("* " + std::string(reason) + "\n");
  output_.trace_error(kTraceWriter, kUnreadableFileKey, reason);
}

void Report::print_console(std::string_view text) {
  if (strict_prtg_) {
    output_.print_error(text);
  } else {
    output_.print(text);
  }
}

void Report::flush() { output_.flush(); }

}  // namespace kolvameno
