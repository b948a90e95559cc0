/*
 * Answers the RFC library's calls from a script and keeps a record of them, without any network or
 * server. Script, record, installed error handler and tables are globals shared by all operations,
 * so a test calls reset(), fills script(), runs the sensor and then reads record(). Each operation
 * announces itself through event() first, then records its arguments and takes its result from the
 * script. RfcEnvironment stores the handler that RfcCall and RfcReceive later invoke for a
 * scripted break, and RfcReceive fills the tables that ItCreate made, which ItFill and ItGetLine
 * then read.
 */
#include "support/fake_rfc32.h"

#include <cstring>
#include <memory>

// An internal table of the fake: its lines are zero bytes of the created length.
struct RfcInternalTable {
  std::string name;
  unsigned int line_length = 0;
  std::vector<std::string> lines;
};

namespace fake_rfc {

namespace {

Script current_script;
Record current_record;
RfcErrorHandler installed_handler = nullptr;
std::string exception_buffer;
// Holding each table through a unique_ptr keeps its address fixed when the vector grows, so
// handles given out earlier stay valid until reset().
std::vector<std::unique_ptr<RfcInternalTable>> tables;

Text copy(const char* text) { return text ? Text(text) : std::nullopt; }

// Operations call this before they read the script for their result, so an on_event callback can
// still change the answer of the very call it is told about.
void event(const std::string& name) {
  current_record.events.push_back(name);
  if (current_script.on_event) current_script.on_event(name);
}

// The list ends at the first entry with a null name; a null list gives an empty result. Values are
// taken by length, not up to a zero byte, so blanks and binary zeros inside them are kept.
std::vector<Parameter> copy_parameters(const RfcParameter* list, bool with_values) {
  std::vector<Parameter> out;
  for (const RfcParameter* p = list; p && p->name; ++p) {
    Parameter entry{p->name, p->name_length, p->type, p->length, {}};
    if (with_values && p->value) entry.value.assign(static_cast<const char*>(p->value), p->length);
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<Table> copy_tables(const RfcTable* list) {
  std::vector<Table> out;
  for (const RfcTable* t = list; t && t->name; ++t) {
    out.push_back(Table{t->name, t->name_length, t->line_type, t->table});
  }
  return out;
}

std::string table_name(ItHandle table) { return table ? table->name : std::string(); }

// An unset text leaves the field as the caller had it. Longer texts are cut to size - 1
// characters, and the last byte is set by hand because strncpy writes no terminator then: "ABCDE"
// in a 4-byte field becomes "ABC" and a zero.
void copy_text(char* field, std::size_t size, const Text& text) {
  if (!text) return;
  std::strncpy(field, text->c_str(), size - 1);
  field[size - 1] = '\0';
}

}  // namespace

Script& script() { return current_script; }
const Record& record() { return current_record; }

// Dropping the tables frees them, so handles from ItCreate must not be used after this.
void reset() {
  current_script = Script{};
  current_record = Record{};
  installed_handler = nullptr;
  exception_buffer.clear();
  tables.clear();
}

}  // namespace fake_rfc

using namespace fake_rfc;

extern "C" {

void RfcEnvironment(const RfcEnvironmentRecord* environment) {
  event("RfcEnvironment");
  current_record.environments.push_back(environment ? *environment : RfcEnvironmentRecord{});
  // A null record, or one without a handler, removes the handler installed before.
  installed_handler = environment ? environment->error_handler : nullptr;
}

RfcHandle RfcOpen(const RfcOpenOptions* options) {
  event("RfcOpen");
  OpenRecord r;
  if (options) {
    r.destination = copy(options->destination);
    r.mode = options->mode;
    r.options_null = options->connection_options == nullptr;
    r.client = copy(options->client);
    r.user = copy(options->user);
    r.password = copy(options->password);
    r.language = copy(options->language);
    r.trace = options->trace;
    // The options pointer carries no type, so the mode alone decides how it is read: mode 1 as a
    // gateway record, every other mode as a host record. With null options the host and gateway
    // fields keep their defaults.
    if (options->connection_options && options->mode == 1) {
      const auto* g = static_cast<const RfcGatewayRecord*>(options->connection_options);
      r.gwhost = copy(g->gwhost);
      r.gwservice = copy(g->gwservice);
    } else if (options->connection_options) {
      const auto* h = static_cast<const RfcHostRecord*>(options->connection_options);
      r.hostname = copy(h->hostname);
      r.sysnr = h->sysnr;
      r.gwhost = copy(h->gwhost);
      r.gwservice = copy(h->gwservice);
    }
  }
  current_record.opens.push_back(std::move(r));
  return current_script.open_result;
}

RfcHandle RfcOpenEx(const char* connect_string, RfcErrorInfo* error_info) {
  event("RfcOpenEx");
  current_record.connect_strings.push_back(connect_string ? connect_string : "");
  current_record.open_ex_error_info_given.push_back(error_info != nullptr);
  return current_script.open_ex_result;
}

void RfcClose(RfcHandle handle) {
  event("RfcClose " + std::to_string(handle));
  current_record.closes.push_back(handle);
}

void RfcLastError(RfcErrorInfo* error_info) {
  event("RfcLastError");
  if (!error_info) return;
  // The bytes must be looked at before the copies below write into the record, or a scripted text
  // would make it look as if the caller had not cleared it.
  const auto* bytes = reinterpret_cast<const unsigned char*>(error_info);
  bool zeroed = true;
  for (std::size_t i = 0; i < sizeof(RfcErrorInfo); ++i) zeroed = zeroed && bytes[i] == 0;
  current_record.last_error_zeroed.push_back(zeroed);
  copy_text(error_info->key, sizeof error_info->key, current_script.last_key);
  copy_text(error_info->status, sizeof error_info->status, current_script.last_status);
  copy_text(error_info->message, sizeof error_info->message, current_script.last_message);
  copy_text(error_info->internal_status, sizeof error_info->internal_status,
            current_script.last_internal_status);
}

int RfcInstallStructure(const char* name, const RfcTypeElement* elements,
                        unsigned int element_count, RfcTypeHandle* type_handle) {
  event(std::string("RfcInstallStructure ") + (name ? name : ""));
  StructureInstall install{name ? name : "", element_count, {}};
  for (unsigned int i = 0; elements && i < element_count; ++i) {
    const RfcTypeElement& e = elements[i];
    install.elements.push_back(
        Element{e.name ? e.name : "", e.type, e.length, e.decimals, e.offset});
  }
  current_record.installs.push_back(std::move(install));
  // The install is already in the record here, so the first handle is 101, the second 102. A
  // failed install also takes up a number but leaves the caller's handle untouched.
  if (current_script.install_result == 0 && type_handle) {
    *type_handle = static_cast<RfcTypeHandle>(100 + current_record.installs.size());
  }
  return current_script.install_result;
}

int RfcCall(RfcHandle handle, const char* function, const RfcParameter* exporting,
            RfcTable* table_list) {
  event("RfcCall");
  current_record.calls.push_back(
      Call{handle, function ? function : "", copy_parameters(exporting, true),
           copy_tables(table_list)});
  // The call is recorded before the handler runs, because a handler that ends the process or
  // throws never comes back here. If it does return, the scripted result is still given.
  if (current_script.call_breaks_with && installed_handler) {
    installed_handler(current_script.call_breaks_with->c_str());
  }
  return current_script.call_result;
}

int RfcReceive(RfcHandle handle, RfcParameter* importing, RfcTable* table_list,
               char** exception) {
  event("RfcReceive");
  current_record.receives.push_back(Receive{handle, copy_parameters(importing, false),
                                            copy_tables(table_list), exception != nullptr});
  if (current_script.receive_breaks_with && installed_handler) {
    installed_handler(current_script.receive_breaks_with->c_str());
  }
  for (RfcParameter* p = importing; p && p->name; ++p) {
    // Only a four-byte SUBRC with a place for its value is written; other parameters stay as the
    // caller set them.
    if (std::strcmp(p->name, "SUBRC") == 0 && p->value && p->length == sizeof(std::int32_t)) {
      std::memcpy(p->value, &current_script.subrc, sizeof(std::int32_t));
    }
  }
  for (RfcTable* t = table_list; t && t->name; ++t) {
    if (!t->table) continue;
    // Looked up by the name given to ItCreate, not the one in the table list. The assignment
    // replaces earlier lines, so a table absent from the script ends up empty: a count of 2 at
    // line length 625 gives two lines of 625 zero bytes.
    auto lines = current_script.table_lines.find(t->table->name);
    unsigned int count = lines == current_script.table_lines.end() ? 0 : lines->second;
    t->table->lines.assign(count, std::string(t->table->line_length, '\0'));
  }
  int result = current_script.receive_result;
  if (exception) {
    *exception = nullptr;
    // The caller's pointer is nulled first and gets a text only for the two exception results. The
    // text lives in a global buffer, so it outlasts this call, but the next scripted exception or
    // reset() overwrites it.
    if ((result == RFC_EXCEPTION || result == RFC_SYS_EXCEPTION) &&
        current_script.exception_text) {
      exception_buffer = *current_script.exception_text;
      *exception = exception_buffer.data();
    }
  }
  return result;
}

ItHandle ItCreate(const char* name, unsigned int line_length, unsigned int occurs,
                  unsigned int memory) {
  std::string table = name ? name : "";
  event("ItCreate " + table);
  current_record.table_operations.push_back(
      TableOperation{"ItCreate", table, line_length, occurs, memory, 0});
  // The attempt is already recorded, but a failing create neither stores a table nor raises
  // tables_alive.
  if (current_script.failing_creates.count(table)) return nullptr;
  tables.push_back(std::make_unique<RfcInternalTable>(RfcInternalTable{table, line_length, {}}));
  ++current_record.tables_alive;
  return tables.back().get();
}

unsigned int ItFill(ItHandle table) {
  event("ItFill " + table_name(table));
  current_record.table_operations.push_back(
      TableOperation{"ItFill", table_name(table), 0, 0, 0, 0});
  return table ? static_cast<unsigned int>(table->lines.size()) : 0;
}

void* ItGetLine(ItHandle table, unsigned int line) {
  event("ItGetLine " + table_name(table) + " " + std::to_string(line));
  current_record.table_operations.push_back(
      TableOperation{"ItGetLine", table_name(table), 0, 0, 0, line});
  // Lines are numbered from 1: with two lines, 1 and 2 are valid, while 0 and 3 give null.
  if (!table || line == 0 || line > table->lines.size()) return nullptr;
  return table->lines[line - 1].data();
}

int ItDelete(ItHandle table) {
  std::string name = table_name(table);
  event("ItDelete " + name);
  current_record.table_operations.push_back(TableOperation{"ItDelete", name, 0, 0, 0, 0});
  // A failing delete leaves tables_alive as it was, so the table still counts as alive. A
  // successful one only lowers the count; the object stays in `tables` until reset().
  if (current_script.failing_deletes.count(name)) return 1;
  if (table && current_record.tables_alive > 0) --current_record.tables_alive;
  return 0;
}

const char* RfcLibraryDescription(void) {
  event("RfcLibraryDescription");
  return current_script.library_description.c_str();
}

}  // extern "C"
