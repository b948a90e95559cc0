// The result document: the one text in which the sensor's output accumulates.
//
// It holds at most kDocumentCapacity characters; an append that would pass the capacity
// keeps what fits and drops the rest, so no input can overrun it. Between BeginText and
// EndText the text keeps room free for what a document must still hold after it (the
// element's end, the channels, the document's end): a free text too long for the document
// is shortened inside its element, never the frame, so a document always ends whole. Its
// frame operations write the dialect of the report style's output mode
// (report/report_style.h). Texts go into it unchanged, in the strict PRTG mode as XML
// character data (report/xml_text.h), never cut inside an escape.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kolvameno {

inline constexpr std::size_t kDocumentCapacity = 4095;

// Plain text access. append_document() takes a text (a text element's content);
// append_markup() takes what a caller formed in the dialect itself (a channel, whose texts
// it has put in document form).
const std::string& document_text();
void clear_document();
void append_document(std::string_view text);
void append_markup(std::string_view markup);

// A text in the form it takes in the document: unchanged, in the strict PRTG mode as XML
// character data.
std::string document_form(std::string_view text);

// Frame operations.
void BeginDocument();  // PRTG XML: the content becomes "\n<Prtg>\n"; text dialects: emptied
void BeginText();      // PRTG XML: "\n<Text>"; text dialects: "\n# "
void EndText();        // PRTG XML: "</Text>\n"; "Ferrask" with a selected channel: emptied
void EndDocument();    // PRTG XML: "\n</Prtg>\n"; text dialects: "\n"

// Replaces the content by the error document carrying `message` (the same in every mode).
void SetErrorDocument(std::string_view message);

// Replaces the content by the end of a PRTG document whose head is already printed (an
// item run's), carrying an error: "\n<Error>1</Error>\n<Text>", `message`, "</Text>\n</Prtg>\n".
// Only the strict PRTG mode ends an item run so.
void SetErrorEnding(std::string_view message);

}  // namespace kolvameno
