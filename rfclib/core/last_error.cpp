/*
 * Keeps a single failure record for the whole process and copies it into the caller's fixed-size
 * fields on request. Both writers replace the record whole, and nothing here clears it, so it
 * outlives later successes.
 */
#include "rfclib/core/last_error.h"

#include <cstring>
#include <optional>

#include "base/rfc_files.h"
#include "base/trace_block.h"
#include "rfc32.h"

namespace rfc32 {

namespace {

std::optional<ErrorRecord>& last() {
  static std::optional<ErrorRecord> record;
  return record;
}

// Copies `text` into a field of `capacity` bytes, cut so that its terminator fits.
void put(char* field, std::size_t capacity, const std::string& text) {
  // A text that fills the field exactly is cut too: with 8 bytes, 7 characters fit and an eighth
  // is dropped.
  const std::size_t n = text.size() < capacity ? text.size() : capacity - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

void set_last_error(ErrorRecord record) { last() = std::move(record); }

// The trace comes first, so that a failed write can still be added to the message kept here.
void record_failure(ErrorRecord record) {
  // Whoever finds no trace learns why from the last error.
  if (!kolvameno::append_trace_block(record.internal_status, record.key, record.message)) {
    record.message += std::string(" (") + kolvameno::kTraceFileName +
                      " cannot be written in the working directory)";
  }
  last() = std::move(record);
}

}  // namespace rfc32

extern "C" void RfcLastError(RfcErrorInfo* error_info) {
  const auto& record = rfc32::last();
  // Before the first failure the caller's structure stays untouched.
  if (error_info == nullptr || !record) return;
  rfc32::put(error_info->key, sizeof error_info->key, record->key);
  rfc32::put(error_info->status, sizeof error_info->status, record->status);
  rfc32::put(error_info->message, sizeof error_info->message, record->message);
  rfc32::put(error_info->internal_status, sizeof error_info->internal_status,
             record->internal_status);
}
