#include "rfc/trace_diagnosis.h"

#include <optional>
#include <string_view>

#include "base/platform/files.h"
#include "base/platform/process_id.h"
#include "config/line_pieces.h"
#include "report/messages.h"
#include "rfc/error_report.h"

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

// The process a block's first line names: the digits after its last " pid " up to the end
// of the line; empty when it names none.
std::string_view named_process(std::string_view header) {
  constexpr std::string_view kPid = " pid ";
  const std::size_t at = header.rfind(kPid);
  if (at == std::string_view::npos) return {};
  const std::string_view digits = header.substr(at + kPid.size());
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return {};
  return digits;
}

// The error text of the lines read so far, as the rules above find it.
void take_error_text(const std::string& line, std::string& error_text) {
  std::string_view view(line);
  if (view.substr(0, kBlockStart.size()) == kBlockStart) error_text.clear();
  if (view.substr(0, kErrorLine.size()) == kErrorLine) error_text = tail(line, kErrorTextStart);
  if (view.size() >= kArrowStart + kArrow.size() &&
      view.substr(kArrowStart, kArrow.size()) == kArrow) {
    error_text = tail(line, kArrowTextStart);
  }
  drop_line_end(error_text);
}

// What the trace file tells: nothing when there is none to read, otherwise its error text
// (empty when it holds none).
std::optional<std::string> trace_error_text() {
  auto file = platform::open_text_tail(kTraceFileName, kTraceTailBytes);
  if (!file) return std::nullopt;

  // Checks that share the working directory append their blocks to the one trace file, so
  // its last block may be another check's. The library names the process that wrote a block
  // at the end of its first line: when the file names processes, only this process's blocks
  // count, and the rules run over them as over a file of their own. A file that names none
  // is read whole, its last block deciding.
  const std::string own = std::to_string(platform::process_id());
  bool names_processes = false;
  bool in_own_block = false;
  std::string error_text;  // over the whole file
  std::string own_text;    // over this process's blocks
  std::string line;
  while (file->read_piece(kShortPieceWidth, line)) {
    if (std::string_view(line).substr(0, kBlockStart.size()) == kBlockStart) {
      const std::string_view process = named_process(line);
      names_processes = names_processes || !process.empty();
      in_own_block = process == own;
    }
    take_error_text(line, error_text);
    if (in_own_block) take_error_text(line, own_text);
  }
  if (names_processes) error_text = own_text;
  return error_text;
}

// What the trace tells in words, when it holds no error text of this check too.
std::string trace_finding(const std::optional<std::string>& error_text) {
  if (!error_text) return msg::trace_file_missing();
  return error_text->empty() ? msg::trace_without_error() : *error_text;
}

}  // namespace

std::string diagnose_trace() { return msg::trace_appended(trace_finding(trace_error_text())); }

std::string diagnose_open_failure() {
  const std::optional<std::string> error_text = trace_error_text();
  if (error_text && !error_text->empty()) return *error_text;
  // No block of this process could be read: the library's last error tells what failed (and
  // that its trace could not be written).
  std::string message = rfc_last_error().message;
  if (!message.empty()) return message;
  return trace_finding(error_text);
}

}  // namespace kolvameno
