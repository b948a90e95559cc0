#include "rfclib/core/internal_tables.h"

#include <limits>
#include <memory>
#include <unordered_set>

#include "rfclib/core/error_texts.h"
#include "rfclib/core/last_error.h"

struct RfcInternalTable {
  std::string name;
  unsigned int line_length = 0;
  std::string lines;
};

namespace rfc32 {

namespace {

// Every table not deleted, so that a handle can be told from a stray pointer.
std::unordered_set<ItHandle>& alive() {
  static std::unordered_set<ItHandle> tables;
  return tables;
}

void misuse(const char* operation, std::string message) {
  set_last_error(table_refused(operation, std::move(message)));
}

}  // namespace

bool table_alive(ItHandle table) { return table != nullptr && alive().count(table) != 0; }

std::string_view table_name(ItHandle table) {
  return table_alive(table) ? std::string_view(table->name) : std::string_view();
}

unsigned int table_line_length(ItHandle table) {
  return table_alive(table) ? table->line_length : 0;
}

std::string_view table_lines(ItHandle table) {
  return table_alive(table) ? std::string_view(table->lines) : std::string_view();
}

bool append_line(ItHandle table, std::string_view line) {
  if (!table_alive(table) || line.size() != table->line_length) return false;
  table->lines.append(line);
  return true;
}

bool replace_lines(ItHandle table, std::string_view lines) {
  if (!table_alive(table) || lines.size() % table->line_length != 0) return false;
  table->lines.assign(lines);
  return true;
}

}  // namespace rfc32

extern "C" ItHandle ItCreate(const char* name, unsigned int line_length, unsigned int,
                             unsigned int) {
  if (name == nullptr || line_length == 0 || line_length > (1u << 20)) {
    rfc32::misuse("ItCreate", "a table needs a name and a line length of 1 byte to 1 MiB");
    return nullptr;
  }
  auto table = std::make_unique<RfcInternalTable>();
  table->name = name;
  table->line_length = line_length;
  ItHandle handle = table.release();
  rfc32::alive().insert(handle);
  return handle;
}

extern "C" unsigned int ItFill(ItHandle table) {
  if (!rfc32::table_alive(table)) return 0;
  return static_cast<unsigned int>(table->lines.size() / table->line_length);
}

extern "C" void* ItGetLine(ItHandle table, unsigned int line) {
  if (!rfc32::table_alive(table) || line == 0 || line > ItFill(table)) return nullptr;
  return table->lines.data() + static_cast<std::size_t>(line - 1) * table->line_length;
}

extern "C" int ItDelete(ItHandle table) {
  if (!rfc32::table_alive(table)) {
    rfc32::misuse("ItDelete", "no such table");
    return 1;
  }
  rfc32::alive().erase(table);
  delete table;
  return 0;
}
