// The trace diagnosis over a Dev_Rfc.Trc of any content. What it appends is one of its three
// forms, and the error text it found does not end in a line end's CR or LF (a lone CR
// inside a line is text) and has at most 87 characters (the rest of a piece of 99 behind
// "ERROR " or "======> ").
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "rfc/trace_diagnosis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(kolvameno::kTraceFileName, "wb");  // the working directory's
  if (file == nullptr) __builtin_trap();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  const std::string appended = kolvameno::diagnose_trace();
  if (appended == " - Please Check Trace-File !") return 0;
  if (appended.rfind(" - ", 0) != 0) __builtin_trap();
  const std::string text = appended.substr(3);
  if (text.empty() || text.size() > 87 || text.back() == '\r' || text.back() == '\n')
    __builtin_trap();
  return 0;
}
