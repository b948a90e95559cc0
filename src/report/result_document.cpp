#include "report/result_document.h"

#include "report/report_style.h"
#include "report/xml_text.h"

namespace kolvameno {

namespace {

// Room kept free while the text element is open, for all that must still follow it in a
// document: the element's end, the four channels of a check (each well under 200
// characters) and the document's end. So a free text too long for the document is
// shortened inside its element, and the document still closes whole.
constexpr std::size_t kClosingRoom = 1024;

bool& text_open() {
  static bool open = false;
  return open;
}

std::string& document() {
  static std::string text = [] {
    std::string empty;
    empty.reserve(kDocumentCapacity);
    return empty;
  }();
  return text;
}

bool writes_prtg_xml() { return kolvameno::writes_prtg_xml(report_style()); }

// The frame of the error document around its message, and of the error that ends a
// document begun before.
constexpr std::string_view kErrorHead = "<Prtg>\n<Error>1</Error>\n<Text>";
constexpr std::string_view kErrorTail = "</Text>\n</Prtg>\n";
constexpr std::string_view kErrorEndingHead = "\n<Error>1</Error>\n<Text>";

// What may still be appended.
std::size_t room() {
  const std::size_t limit = text_open() ? kDocumentCapacity - kClosingRoom : kDocumentCapacity;
  const std::size_t size = document().size();
  return size < limit ? limit - size : 0;
}

// Markup, and texts in their document form.
void append_raw(std::string_view text) { document().append(text.substr(0, room())); }

// A text in its document form, at most `limit` bytes.
std::string document_form(std::string_view text, std::size_t limit) {
  if (strict_prtg(report_style())) return xml_text(text, limit);
  return std::string(text.substr(0, limit));
}

// The content becomes `head`, the message and kErrorTail. A message too long for the
// document is cut, never the frame: the monitoring host must still read a whole document.
void set_with_message(std::string_view head, std::string_view message) {
  // The message may be a view of the document itself: it is copied before the content goes.
  const std::string text =
      document_form(message, kDocumentCapacity - head.size() - kErrorTail.size());
  clear_document();
  append_raw(head);
  append_raw(text);
  append_raw(kErrorTail);
}

}  // namespace

const std::string& document_text() { return document(); }

void clear_document() {
  document().clear();
  text_open() = false;
}

void append_document(std::string_view text) { append_raw(document_form(text, room())); }

void append_markup(std::string_view markup) { append_raw(markup); }

std::string document_form(std::string_view text) {
  return document_form(text, std::string::npos);
}

void BeginDocument() {
  clear_document();
  if (writes_prtg_xml()) append_raw("\n<Prtg>\n");
}

void BeginText() {
  append_raw(writes_prtg_xml() ? "\n<Text>" : "\n# ");
  text_open() = true;
}

void EndText() {
  text_open() = false;
  if (writes_prtg_xml()) {
    append_raw("</Text>\n");
  } else if (report_style().output_mode == OutputMode::Ferrask &&
             report_style().selected_channel) {
    // With a channel selected, only that channel's value is reported.
    clear_document();
  }
}

void EndDocument() { append_raw(writes_prtg_xml() ? "\n</Prtg>\n" : "\n"); }

void SetErrorDocument(std::string_view message) { set_with_message(kErrorHead, message); }

void SetErrorEnding(std::string_view message) { set_with_message(kErrorEndingHead, message); }

}  // namespace kolvameno
