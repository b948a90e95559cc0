#include "rfc/error_report.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/platform/console.h"
#include "report/console_lines.h"
#include "report/report_style.h"
#include "report/result_document.h"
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

// The library's last error, as the report shows it.
struct LastError {
  std::string operation;
  std::string key;
  std::string status;
  std::string message;
  std::string internal_status;
};

LastError last_error(const char* operation) {
  RfcErrorInfo info;
  std::memset(&info, 0, sizeof info);  // what the library leaves unfilled prints as empty
  RfcLastError(&info);
  return {operation ? operation : "",
          std::string(record_text(info.key, sizeof info.key)),
          std::string(record_text(info.status, sizeof info.status)),
          std::string(record_text(info.message, sizeof info.message)),
          std::string(record_text(info.internal_status, sizeof info.internal_status))};
}

// "RFC error", the key/value lines and an empty line; the last error is asked for once the
// failed operation is printed.
LastError print_report(const char* operation) {
  print_console("RFC error\n");
  print_console(key_value_line("operation/code", operation ? operation : ""));
  const LastError error = last_error(operation);
  print_console(key_value_line("key", error.key));
  print_console(key_value_line("status", error.status));
  print_console(key_value_line("message", error.message));
  print_console(key_value_line("internal status", error.internal_status));
  print_console("\n");
  return error;
}

// The report in one line, as the strict PRTG mode's error document carries it.
std::string document_message(const LastError& error) {
  return "RFC error - operation/code: " + error.operation + ", key: " + error.key +
         ", status: " + error.status + ", message: " + error.message +
         ", internal status: " + error.internal_status;
}

bool reporting = false;
bool in_item_run = false;

// The handler the library calls; it has the library's C calling convention. The library
// calls it when a connection breaks or stops answering in RfcCall or RfcReceive.
extern "C" void library_error_handler(const char* operation) {
  // In the strict PRTG mode such a connection fails only its system of an item run: the
  // report goes to standard error, and the library's call returns its failure to the check.
  if (in_item_run && !reporting && strict_prtg(report_style())) {
    print_report(operation);
    return;
  }
  report_rfc_error(operation);
}

}  // namespace

void report_rfc_error(const char* operation) {
  // The close below could in principle land here again; the first report then only ends.
  if (!reporting) {
    reporting = true;
    const LastError error = print_report(operation);
    if (strict_prtg(report_style())) {
      // The report went to standard error; PRTG gets it as an error document, or as the
      // error that ends the document an item run has begun.
      if (in_item_run) {
        SetErrorEnding(document_message(error));
      } else {
        SetErrorDocument(document_message(error));
      }
      platform::print(document_text());
    }
    // What is printed reaches the monitoring host even if the close should take long.
    platform::flush_output();

    RfcClose(0);
  }
  print_console("* Programm aborted...\n");
  // The end-of-output file has no name, so creating it always fails and this line is always
  // printed; no file is created.
  print_console("* Error at EoXput-File...\n");
  platform::exit_process(1);
}

void install_rfc_environment(bool item_run) {
  in_item_run = item_run;
  static const RfcEnvironmentRecord environment{&library_error_handler, nullptr};
  RfcEnvironment(&environment);
}

void forget_rfc_error_report() {
  reporting = false;
  in_item_run = false;
}

}  // namespace kolvameno
