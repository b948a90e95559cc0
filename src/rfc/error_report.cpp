#include "rfc/error_report.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/platform/console.h"
#include "rfc32.h"

namespace kolvameno {

namespace {

constexpr std::size_t kKeyWidth = 15;

// A key/value line of the report: the key extended with blanks to the field width (a longer
// key is not cut), " : " and the value.
std::string key_value_line(std::string_view key, std::string_view value) {
  std::string line(key);
  if (line.size() < kKeyWidth) line.resize(kKeyWidth, ' ');
  line.append(" : ").append(value).append("\n");
  return line;
}

// A text of the error record, read no further than its field: the library might fill a
// field to its last byte.
std::string_view record_text(const char* field, std::size_t size) {
  const void* end = std::memchr(field, '\0', size);
  return std::string_view(field, end ? static_cast<std::size_t>(static_cast<const char*>(end) - field)
                                     : size);
}

bool reporting = false;

// The handler the library calls; it has the library's C calling convention.
extern "C" void library_error_handler(const char* operation) { report_rfc_error(operation); }

}  // namespace

void report_rfc_error(const char* operation) {
  // The close below could in principle land here again; the first report then only ends.
  if (!reporting) {
    reporting = true;
    platform::print("RFC error\n");
    platform::print(key_value_line("operation/code", operation ? operation : ""));

    RfcErrorInfo info;
    std::memset(&info, 0, sizeof info);  // what the library leaves unfilled prints as empty
    RfcLastError(&info);
    platform::print(key_value_line("key", record_text(info.key, sizeof info.key)));
    platform::print(key_value_line("status", record_text(info.status, sizeof info.status)));
    platform::print(key_value_line("message", record_text(info.message, sizeof info.message)));
    platform::print(key_value_line(
        "internal status", record_text(info.internal_status, sizeof info.internal_status)));
    platform::print("\n");
    // What is printed reaches the monitoring host even if the close should take long.
    platform::flush_output();

    RfcClose(0);
  }
  platform::print("* Programm aborted...\n");
  // The end-of-output file has no name, so creating it always fails and this line is always
  // printed; no file is created.
  platform::print("* Error at EoXput-File...\n");
  platform::exit_process(1);
}

void install_rfc_environment() {
  static const RfcEnvironmentRecord environment{&library_error_handler, nullptr};
  RfcEnvironment(&environment);
}

}  // namespace kolvameno
