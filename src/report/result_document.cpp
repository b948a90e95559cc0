#include "report/result_document.h"

#include "report/report_style.h"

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

bool writes_prtg_xml() {
  const OutputMode mode = report_style().output_mode;
  return mode != OutputMode::Dunmoric && mode != OutputMode::Ferrask;
}

// The frame of the error document around its message.
constexpr std::string_view kErrorHead = "<Prtg>\n<Error>1</Error>\n<Text>";
constexpr std::string_view kErrorTail = "</Text>\n</Prtg>\n";

}  // namespace

const std::string& document_text() { return document(); }

void clear_document() {
  document().clear();
  text_open() = false;
}

void append_document(std::string_view text) {
  std::string& content = document();
  const std::size_t limit = text_open() ? kDocumentCapacity - kClosingRoom : kDocumentCapacity;
  const std::size_t room = content.size() < limit ? limit - content.size() : 0;
  content.append(text.substr(0, room));
}

void BeginDocument() {
  clear_document();
  if (writes_prtg_xml()) append_document("\n<Prtg>\n");
}

void BeginText() {
  append_document(writes_prtg_xml() ? "\n<Text>" : "\n# ");
  text_open() = true;
}

void EndText() {
  text_open() = false;
  if (writes_prtg_xml()) {
    append_document("</Text>\n");
  } else if (report_style().output_mode == OutputMode::Ferrask &&
             report_style().selected_channel) {
    // With a channel selected, only that channel's value is reported.
    clear_document();
  }
}

void EndDocument() { append_document(writes_prtg_xml() ? "\n</Prtg>\n" : "\n"); }

void SetErrorDocument(std::string_view message) {
  // The message may be a view of the document itself: copy it before the content goes.
  const std::size_t room = kDocumentCapacity - kErrorHead.size() - kErrorTail.size();
  const std::string text(message.substr(0, room));
  clear_document();
  // A message too long for the document is cut, never the frame: the monitoring host must
  // still read a whole error document.
  append_document(kErrorHead);
  append_document(text);
  append_document(kErrorTail);
}

}  // namespace kolvameno
