// Where a report's printed pieces go: the result document and its pieces, the console lines
// (report/report.h), and the error blocks the sensor adds to the RFC trace file. The program
// hands its report the process's standard output and standard error and the trace file; a
// test hands it strings, and reads what the sensor would have printed.
#pragma once

#include <string_view>

namespace kolvameno {

class ReportOutput {
 public:
  virtual void print(std::string_view text) = 0;        // standard output, exactly
  virtual void print_error(std::string_view text) = 0;  // standard error, exactly
  // What was printed reaches the reader at once (the item run prints as it goes).
  virtual void flush() = 0;
  // An error block in the trace file Dev_Rfc.Trc (base/trace_block.h).
  virtual void trace_error(std::string_view where, std::string_view key,
                           std::string_view message) = 0;

 protected:
  ~ReportOutput() = default;
};

// The process's standard output and standard error (base/platform/console.h), and the
// trace file of the working directory.
class StandardOutput final : public ReportOutput {
 public:
  void print(std::string_view text) override;
  void print_error(std::string_view text) override;
  void flush() override;
  void trace_error(std::string_view where, std::string_view key,
                   std::string_view message) override;
};

}  // namespace kolvameno
