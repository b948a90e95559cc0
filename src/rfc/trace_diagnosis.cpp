#include "rfc/trace_diagnosis.h"

#include <string_view>

#include "base/platform/files.h"
#include "config/line_pieces.h"
#include "report/messages.h"

namespace kolvameno {

namespace {

constexpr std::string_view kBlockStart = "**** ERROR ";
constexpr std::string_view kErrorLine = "ERROR ";
constexpr std::size_t kErrorTextStart = 12;  // the 13th character
constexpr std::string_view kArrow = "======> ";
constexpr std::size_t kArrowStart = 7;       // characters 8 to 15
constexpr std::size_t kArrowTextStart = 15;  // the 16th character

std::string tail(const std::string& line, std::size_t start) {
  return line.size() > start ? line.substr(start) : std::string();
}

void drop_line_end(std::string& text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
}

}  // namespace

std::string diagnose_trace() {
  auto file = platform::open_text_tail(kTraceFileName, kTraceTailBytes);
  if (!file) return msg::trace_file_missing();

  std::string error_text;
  std::string line;
  while (file->read_piece(kShortPieceWidth, line)) {
    std::string_view view(line);
    if (view.substr(0, kBlockStart.size()) == kBlockStart) error_text.clear();
    if (view.substr(0, kErrorLine.size()) == kErrorLine) error_text = tail(line, kErrorTextStart);
    if (view.size() >= kArrowStart + kArrow.size() &&
        view.substr(kArrowStart, kArrow.size()) == kArrow) {
      error_text = tail(line, kArrowTextStart);
    }
    drop_line_end(error_text);
  }
  file.reset();

  return error_text.empty() ? msg::trace_without_error() : msg::trace_error_text(error_text);
}

}  // namespace kolvameno
