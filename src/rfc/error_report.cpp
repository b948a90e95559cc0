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

// "RFC error", the key/value lines and an empty line; the last error is asked for once the
// failed operation is printed.
RfcErrorText print_report(Report& report, const char* operation) {
  report.print_console("RFC error\n");
  report.print_console(key_value_line("operation/code", operation ? operation : ""));
  const RfcErrorText error = rfc_last_error();
  report.print_console(key_value_line("key", error.key));
  report.print_console(key_value_line("status", error.status));
  report.print_console(key_value_line("message", error.message));
  report.print_console(key_value_line("internal status", error.internal_status));
  report.print_console("\n");
  return error;
}

// The report in one line, as the strict PRTG mode's error document carries it.
std::string document_message(const char* operation, const RfcErrorText& error) {
  return "RFC error - operation/code: " + std::string(operation ? operation : "") +
         ", key: " + error.key +
         ", status: " + error.status + ", message: " + error.message +
         ", internal status: " + error.internal_status;
}

// The library's error handler is a C callback without user data: it reaches the run through
// this registration, the one piece of process-wide state below the run.
struct Registration {
  Report* report = nullptr;  // the run's, once its environment is installed
  bool item_run = false;
  bool reporting = false;  // a report is being made (it ends the process)
};
Registration registration;

// The handler the library calls; it has the library's C calling convention. The library
// calls it when a connection breaks or stops answering in RfcCall or RfcReceive.
extern "C" void library_error_handler(const char* operation) {
  // The handler is installed only with a report; it must not return without one.
  if (registration.report == nullptr) platform::exit_process(1);
  Report& report = *registration.report;
  // In the strict PRTG mode such a connection fails only its system of an item run: the
  // report goes to standard error, and the library's call returns its failure to the check.
  if (registration.item_run && !registration.reporting && report.strict_prtg()) {
    print_report(report, operation);
    return;
  }
  report_rfc_error(report, operation);
}

}  // namespace

RfcErrorText rfc_last_error() {
  RfcErrorInfo info;
  std::memset(&info, 0, sizeof info);  // what the library leaves unfilled reads as empty
  RfcLastError(&info);
  return {std::string(record_text(info.key, sizeof info.key)),
          std::string(record_text(info.status, sizeof info.status)),
          std::string(record_text(info.message, sizeof info.message)),
          std::string(record_text(info.internal_status, sizeof info.internal_status))};
}

void report_rfc_error(Report& report, const char* operation) {
  // The close below could in principle land here again; the first report then only ends.
  if (!registration.reporting) {
    registration.reporting = true;
    const RfcErrorText error = print_report(report, operation);
    if (report.strict_prtg()) {
      // The report went to standard error; PRTG gets it as an error document, or as the
      // error that ends the document an item run has begun.
      if (registration.item_run) {
        report.set_error_ending(document_message(operation, error));
      } else {
        report.set_error_document(document_message(operation, error));
      }
      report.print_document();
    }
    // What is printed reaches the monitoring host even if the close should take long.
    report.flush();

    RfcClose(0);
  }
  report.print_console("* Programm aborted...\n");
  // The end-of-output file has no name, so creating it always fails and this line is always
  // printed; no file is created.
  report.print_console("* Error at EoXput-File...\n");
  platform::exit_process(1);
}

void install_rfc_environment(Report& report, bool item_run) {
  registration.report = &report;
  registration.item_run = item_run;
  static const RfcEnvironmentRecord environment{&library_error_handler, nullptr};
  RfcEnvironment(&environment);
}

void reset_rfc_error_report() { registration = Registration{}; }

}  // namespace kolvameno
