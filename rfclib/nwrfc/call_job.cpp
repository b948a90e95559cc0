/*
 * Carries out one remote call from a filled CallJob and leaves the answer in it. run_call obtains
 * the description, creates a container, sets the exporting values, invokes, then reads importing
 * values and table rows back as 8-bit text. Each step runs only if the one before succeeded, and
 * stage records how far the job came, so the results are complete only at Done.
 */
#include "rfclib/nwrfc/call_job.h"

#include <cstring>

#include "rfc32.h"
#include "rfclib/nwrfc/sap_text.h"

namespace rfc32::nwrfc {

namespace {

// A CHAR or NUM field of `length` characters as 8-bit text of exactly that length, written
// to `out`, read through `units` (a buffer kept for the next field).
bool read_chars(const Sdk& sdk, DataContainer* container, const std::u16string& name,
                unsigned int length, std::u16string& units, char* out, ErrorInfo& error) {
  units.assign(length, u' ');
  if (sdk.get_chars(container, name.c_str(), units.data(), length, &error) != kRfcOk)
    return false;
  from_sap_into(units.data(), length, out);
  return true;
}

bool set_values(CallJob& job, DataContainer* function) {
  const Sdk& sdk = *job.sdk;
  for (std::size_t i = 0; i < job.shape.exporting.size(); ++i) {
    // One conversion serves both the pointer and the length, which counts 16-bit units, not bytes.
    const std::u16string value = to_sap(job.exporting_values[i]);
    if (sdk.set_chars(function, to_sap(job.shape.exporting[i].name).c_str(), value.data(),
                      static_cast<unsigned int>(value.size()), &job.error) != kRfcOk)
      return false;
  }
  return true;
}

bool read_importing(CallJob& job, DataContainer* function) {
  const Sdk& sdk = *job.sdk;
  std::u16string units;
  for (const Field& field : job.shape.importing) {
    std::string value;
    const std::u16string name = to_sap(field.name);
    if (field.type == RFC_TYPE_INT) {
      int number = 0;
      if (sdk.get_int(function, name.c_str(), &number, &job.error) != kRfcOk) return false;
      // The bytes of the int itself, not its digits, in the machine's own byte order.
      value.assign(reinterpret_cast<const char*>(&number), sizeof number);
    } else {
      value.assign(field.length, ' ');
      if (!read_chars(sdk, function, name, field.length, units, value.data(), job.error))
        return false;
    }
    job.importing_values.push_back(std::move(value));
  }
  return true;
}

// The rows of every table, each laid into a line of the caller's length: every element of
// the structure at its offset, the rest blank.
bool read_tables(CallJob& job, DataContainer* function) {
  const Sdk& sdk = *job.sdk;
  std::size_t total = 0;
  for (std::size_t t = 0; t < job.shape.tables.size(); ++t) {
    const TableShape& table = job.shape.tables[t];
    const unsigned int line_length = job.line_lengths[t];
    DataContainer* rows = nullptr;
    unsigned int count = 0;
    if (sdk.get_table(function, to_sap(table.name).c_str(), &rows, &job.error) != kRfcOk ||
        sdk.get_row_count(rows, &count, &job.error) != kRfcOk)
      return false;
    // The sum runs over the tables and is checked before this table's lines are allocated, so a
    // huge row count is refused without taking the memory. 100000 rows of 512 bytes add 51200000;
    // a second such table passes the limit of 67108864.
    total += static_cast<std::size_t>(count) * line_length;
    if (total > kMaxAnswerBytes) {
      job.problem = "the answer's tables hold more than 64 MiB";
      return false;
    }
    std::string lines(static_cast<std::size_t>(count) * line_length, ' ');
    std::vector<std::u16string> names;  // of the fields, once for every row
    for (const StructureElement& element : table.line.elements) names.push_back(to_sap(element.name));
    std::u16string units;
    for (unsigned int row = 0; row < count; ++row) {
      // Moves the table's cursor; read_chars below then reads this row's fields through the same
      // handle.
      if (sdk.move_to(rows, row, &job.error) != kRfcOk) return false;
      // Rows lie back to back without separators: with 100-byte lines, row 3 starts at byte 300.
      // An element's offset plus length must stay within line_length, which is the caller's to
      // ensure.
      char* line = lines.data() + static_cast<std::size_t>(row) * line_length;
      for (std::size_t f = 0; f < names.size(); ++f) {
        const StructureElement& element = table.line.elements[f];
        if (!read_chars(sdk, rows, names[f], element.length, units, line + element.offset,
                        job.error))
          return false;
      }
    }
    job.table_lines.push_back(std::move(lines));
  }
  return true;
}

}  // namespace

void run_call(CallJob& job) {
  const Sdk& sdk = *job.sdk;
  job.stage = CallJob::Stage::Prepare;
  FunctionDescription* description = describe(sdk, job.shape, job.error);
  if (description == nullptr) return;
  DataContainer* function = sdk.create_function(description, &job.error);
  if (function == nullptr) return;
  if (set_values(job, function)) {
    job.stage = CallJob::Stage::Invoke;
    job.rc = sdk.invoke(job.connection, function, &job.error);
    if (job.rc == kRfcOk) {
      job.stage = CallJob::Stage::Read;
      if (read_importing(job, function) && read_tables(job, function))
        job.stage = CallJob::Stage::Done;
    }
  }
  // Reached whether the call worked or not, once a container exists. The separate record keeps a
  // cleanup failure from overwriting job.error. The description is not destroyed, since the cache
  // keeps it.
  ErrorInfo ignored{};
  sdk.destroy_function(function, &ignored);
}

}  // namespace rfc32::nwrfc
