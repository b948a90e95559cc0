/*
 * Translates between the caller's parameter and table arrays and the library's own call and answer
 * types. Before a call, read_call and read_importing check each entry against the backend's limits
 * and stop at the first refusal, so no partly read list goes further. After it, store_answer
 * matches the answer to the same arrays by name and writes into the caller's memory. Arrays end at
 * an entry whose name is null, and kMaxListEntries bounds every walk in case that entry is
 * missing.
 */
#include "rfclib/core/parameter_lists.h"

#include <cstring>

#include "rfclib/core/error_texts.h"
#include "rfclib/core/internal_tables.h"

namespace rfc32 {

namespace {

bool is_text(unsigned int type) { return type == RFC_TYPE_CHAR || type == RFC_TYPE_NUM; }

// A value of a list, checked: a refusal by `operation` when it is not usable.
Expected<Field> read_value(const RfcParameter& parameter, const char* operation,
                           bool exporting, const CallLimits& limits) {
  Field field{name_of(parameter.name, parameter.name_length), parameter.type, parameter.length};
  const auto refuse = [operation](std::string message) {
    return call_refused(operation, std::move(message));
  };
  // Only exporting values are held to text; an importing integer is still accepted under the same
  // limits.
  if (exporting && limits.text_exporting_only && !is_text(field.type))
    return refuse("exporting value " + field.name +
                  " is no character or numeric text, which is all this backend sends");
  if (!is_text(field.type) && field.type != RFC_TYPE_INT)
    return refuse("parameter " + field.name + " has the unknown type " +
                  std::to_string(field.type));
  // From here on the value may be read or written for its full length, which read_call and
  // store_value rely on.
  if (field.length == 0 || parameter.value == nullptr)
    return refuse("parameter " + field.name + " has no value");
  if (field.type == RFC_TYPE_INT && field.length != 4)
    return refuse("integer parameter " + field.name + " must be 4 bytes");
  // A limit of 0 means that names may have any length.
  if (limits.longest_name != 0 && field.name.size() > limits.longest_name)
    return refuse("parameter name " + field.name + " is longer than " +
                  std::to_string(limits.longest_name) + " characters");
  return field;
}

Expected<CallTable> read_table(const RfcTable& entry, const CallLimits& limits) {
  CallTable table;
  table.name = name_of(entry.name, entry.name_length);
  const auto refuse = [](std::string message) {
    return call_refused("RfcCall", std::move(message));
  };
  // Comes before the line length and the lines are asked for, since a deleted table has neither to
  // give.
  if (!table_alive(entry.table))
    return refuse("table " + table.name + " is no open internal table");
  table.line = entry.line_type != 0 ? find_structure(entry.line_type) : nullptr;
  // A line type of 0 means no structure and passes, unless the backend needs structures; a nonzero
  // type that is not installed is refused either way.
  if (table.line == nullptr && (entry.line_type != 0 || limits.text_line_structures))
    return refuse("table " + table.name + " names no installed line structure");
  table.line_length = table_line_length(entry.table);
  if (table.line != nullptr) {
    if (limits.text_line_structures)
      for (const StructureElement& element : table.line->elements)
        if (!is_text(element.type))
          return refuse("structure " + table.line->name + " has element " + element.name +
                        " of neither character nor numeric text");
    // Lines may be longer than the structure but not shorter: a 10-byte structure fits 12-byte
    // lines, not 8-byte ones.
    if (table.line->length > table.line_length)
      return refuse("the lines of table " + table.name + " are shorter than " + table.line->name);
  }
  // A copy, so the request keeps these lines even if the caller changes or deletes the table
  // later.
  table.lines = std::string(table_lines(entry.table));
  if (limits.tables_without_lines && !table.lines.empty())
    return refuse("table " + table.name + " has lines; this backend sends tables without lines");
  if (limits.longest_name != 0 && table.name.size() > limits.longest_name)
    return refuse("table name " + table.name + " is longer than " +
                  std::to_string(limits.longest_name) + " characters");
  return table;
}

// Puts an importing value the system sent into the caller's field: an integer as it is,
// numeric text right-aligned with leading zeros, character text left-aligned with blanks.
void store_value(const RfcParameter& parameter, const std::string& bytes) {
  char* field = static_cast<char*>(parameter.value);
  if (parameter.type == RFC_TYPE_INT) {
    // An integer that did not arrive as 4 bytes leaves the caller's field unchanged.
    if (bytes.size() == 4) std::memcpy(field, bytes.data(), 4);
    return;
  }
  // The number of bytes that fit; the rest of the field is padding. In a 5-byte field numeric "42"
  // becomes "00042" and character "AB" becomes "AB" and three blanks. Of a value too long, numeric
  // text keeps its last 5 bytes and character text its first 5.
  const std::size_t n = bytes.size() < parameter.length ? bytes.size() : parameter.length;
  if (parameter.type == RFC_TYPE_NUM) {
    std::memset(field, '0', parameter.length - n);
    std::memcpy(field + parameter.length - n, bytes.data() + bytes.size() - n, n);
  } else {
    std::memcpy(field, bytes.data(), n);
    std::memset(field + n, ' ', parameter.length - n);
  }
}

}  // namespace

std::string name_of(const char* name, unsigned int length) {
  // Length 0 marks a name that ends at its terminator. Otherwise the name stops at the given
  // length or an earlier terminator: "MATNR" with length 3 gives "MAT".
  if (length == 0) return name;
  std::size_t n = 0;
  while (n < length && name[n] != '\0') ++n;
  return std::string(name, n);
}

Expected<CallRequest> read_call(const char* function, const RfcParameter* exporting,
                                const RfcTable* tables, const CallLimits& limits) {
  CallRequest call;
  call.function = function;
  for (std::size_t i = 0; exporting != nullptr && exporting[i].name != nullptr; ++i) {
    // Reached only when the entry at this index still has a name, so a list of exactly
    // kMaxListEntries entries with its end mark passes.
    if (i == kMaxListEntries) return call_refused("RfcCall", "the exporting list has no end");
    auto field = read_value(exporting[i], "RfcCall", true, limits);
    if (!field) return field.error();
    const auto* bytes = static_cast<const char*>(exporting[i].value);
    // Copied by the declared length, not up to a terminator, so integers and text with zero bytes
    // arrive whole.
    call.exporting.push_back({std::move(*field), std::string(bytes, exporting[i].length)});
  }
  for (std::size_t i = 0; tables != nullptr && tables[i].name != nullptr; ++i) {
    if (i == kMaxListEntries) return call_refused("RfcCall", "the table list has no end");
    auto table = read_table(tables[i], limits);
    if (!table) return table.error();
    call.tables.push_back(std::move(*table));
  }
  return call;
}

// Reads only the descriptions of the fields; their memory is written later, by store_answer.
Expected<std::vector<Field>> read_importing(const RfcParameter* importing,
                                            const CallLimits& limits) {
  std::vector<Field> fields;
  for (std::size_t i = 0; importing != nullptr && importing[i].name != nullptr; ++i) {
    if (i == kMaxListEntries) return call_refused("RfcReceive", "the importing list has no end");
    auto field = read_value(importing[i], "RfcReceive", false, limits);
    if (!field) return field.error();
    fields.push_back(std::move(*field));
  }
  return fields;
}

// Expects an importing list that read_importing has accepted, because store_value does not check
// the field's address or length again. Entries for which the answer has nothing keep their
// contents.
void store_answer(const Answer& answer, RfcParameter* importing, RfcTable* tables) {
  for (std::size_t i = 0; tables != nullptr && tables[i].name != nullptr && i < kMaxListEntries;
       ++i) {
    if (!table_alive(tables[i].table)) continue;  // no longer the caller's table: left out
    const std::string name = name_of(tables[i].name, tables[i].name_length);
    // A table whose line length differs from the caller's is passed over, since its bytes could
    // not be split into the caller's lines. If the answer repeats a name, the last match stays.
    for (const AnswerTable& sent : answer.tables)
      if (sent.name == name && sent.line_length == table_line_length(tables[i].table))
        replace_lines(tables[i].table, sent.lines);
  }
  for (std::size_t i = 0;
       importing != nullptr && importing[i].name != nullptr && i < kMaxListEntries; ++i) {
    const std::string name = name_of(importing[i].name, importing[i].name_length);
    for (const AnswerValue& value : answer.importing)
      if (value.name == name) store_value(importing[i], value.bytes);
  }
}

}  // namespace rfc32
