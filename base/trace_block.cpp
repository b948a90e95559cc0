#include "base/trace_block.h"

#include <ctime>

#include "base/platform/files.h"
#include "base/platform/held_file.h"
#include "base/platform/process_id.h"
#include "base/rfc_files.h"

namespace kolvameno {

namespace {

// One line of the block: line ends and other control characters of the text turned into
// blanks, so that no text can start a line of its own; a line beyond the limit is cut and
// ends in "..." to show it.
void add_line(std::string& block, std::string_view prefix, std::string_view text) {
  std::string line(prefix);
  for (char c : text) line.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
  if (line.size() > kTraceLineLimit) line.replace(kTraceLineLimit - 3, std::string::npos, "...");
  block += line;
  block += '\n';
}

std::string stamp_now() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "?";
  // A process writes its blocks from one thread (the library's calls and the sensor's own
  // come one after another), so localtime's shared result is safe here.
  if (const std::tm* local = std::localtime(&now))
    std::strftime(text, sizeof text, "%Y%m%d %H%M%S", local);
  return std::string(text) + " pid " + std::to_string(platform::process_id());
}

}  // namespace

std::string trace_block(std::string_view stamp, std::string_view where, std::string_view key,
                        std::string_view message) {
  std::string block;
  add_line(block, "**** ERROR file opened at ", stamp);
  add_line(block, "ERROR       ", where);
  add_line(block, "       key: ", key);
  add_line(block, "       ======> ", message);
  return block;
}

bool append_trace_block(std::string_view where, std::string_view key, std::string_view message) {
  const std::optional<std::string> path = platform::native_path(kTraceFileName);
  if (!path) return false;
  // One write at the end of the file, and the file held until the process ends: the block
  // is whole, and still there when the sensor reads it back, whatever other processes in
  // the same directory write or remove meanwhile. A trace file that cannot be written (or is
  // no regular file: a FIFO is never waited for) is skipped.
  return platform::append_held_text(*path, trace_block(stamp_now(), where, key, message));
}

}  // namespace kolvameno
