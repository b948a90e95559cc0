// The functions the stand-in exports, by the SDK's names and with its signatures: version,
// connections, function and structure descriptions, function containers and their values,
// tables. Every handle is checked; a stray one gives RFC_INVALID_HANDLE.
#include <memory>
#include <string>

#include "base/secret.h"
#include "interface.h"
#include "model.h"
#include "parameter_record.h"
#include "session.h"
#include "stuck.h"

#ifndef STANDIN_RELEASE
// The guard lets a build define another release on the command line; RfcGetVersion reports this
// number as the major version.
#define STANDIN_RELEASE 7500
#endif

namespace standin {

struct FunctionDesc;
struct DataContainer;

namespace {

// Fills the record and returns the same code, so that an entry point can refuse a handle in a
// single return statement. Entry points that return a pointer drop the code and return null
// themselves.
int invalid_handle(ErrorInfo* error, const char* what) {
  fill_error(error, RcInvalidHandle, GroupExternalRuntime, "RFC_INVALID_HANDLE",
             std::string("An invalid handle was passed to the API call (") + what + ")");
  return RcInvalidHandle;
}

int invalid_parameter(ErrorInfo* error, const std::string& message) {
  fill_error(error, RcInvalidParameter, GroupExternalRuntime, "RFC_INVALID_PARAMETER", message);
  return RcInvalidParameter;
}

// Success writes the record too: fill_error resets all of it, so no text of an earlier failure
// stays in a record the caller uses again.
int ok(ErrorInfo* error) {
  fill_error(error, RcOk, GroupOk, "", "");
  return RcOk;
}

// The types whose values are kept as text. Their lengths count characters, which is why the checks
// below want the Unicode byte length to be twice the other one.
bool char_like(int type) { return type == TypeChar || type == TypeNum; }

// The value of a CHAR or NUM field a getter reads: of a function, or of a table's current row.
const std::u16string* text_of(DataContainer* container, const std::string& name, unsigned& length,
                              ErrorInfo* error, int& rc) {
  // A null result always comes with rc and the error record set, so the caller only has to pass rc
  // on. On success the error record is left alone.
  rc = RcOk;
  if (!container->is_table) {
    const Parameter* parameter = container->description->find(name);
    if (parameter == nullptr || !char_like(parameter->type)) {
      rc = invalid_parameter(error, "field '" + name + "' not found or not of a character type");
      return nullptr;
    }
    length = parameter->nuc_length;
    // The pointer leads into the container's own map, so it is good only until that value is
    // replaced or the container destroyed. RfcGetChars copies from it at once.
    return &container->texts[name];
  }
  // The cursor is -1 until RfcMoveTo has chosen a row, and again after a call has replaced the
  // rows. The test for a negative value must come before the cast to an unsigned index below.
  if (container->cursor < 0 || container->cursor >= static_cast<long>(container->rows.size())) {
    rc = RcTableMoveEof;
    fill_error(error, rc, GroupExternalRuntime, "RFC_TABLE_MOVE_EOF", "no current row");
    return nullptr;
  }
  // The name is looked up in the line type and not in the row, because the length comes from there
  // and an unknown name must not add an entry to the row.
  for (const Field& field : container->line->fields) {
    if (field.name != name) continue;
    length = field.nuc_length;
    return &container->rows[static_cast<std::size_t>(container->cursor)][name];
  }
  rc = invalid_parameter(error, "field '" + name + "' not found");
  return nullptr;
}

}  // namespace

}  // namespace standin

using namespace standin;

STANDIN_EXPORT const Unit* STANDIN_API RfcGetVersion(unsigned* major, unsigned* minor,
                                                     unsigned* patch_level) {
  hang_if_stuck_in("version");
  if (major != nullptr) *major = STANDIN_RELEASE;
  if (minor != nullptr) *minor = 0;
  if (patch_level != nullptr) *patch_level = 12;
  return u"Kolvameno stand-in of the NetWeaver RFC library";
}

STANDIN_EXPORT Connection* STANDIN_API RfcOpenConnection(const ConnectionParameter* parameters,
                                                         unsigned count, ErrorInfo* error) {
  Parameters given;
  // Room for all parameters at once: a growing list would move the strings to a new block and
  // could leave characters of a short password in the old one.
  given.reserve(count);
  for (unsigned i = 0; parameters != nullptr && i < count; ++i) {
    if (parameters[i].name == nullptr || parameters[i].value == nullptr) {
      invalid_parameter(error, "a connection parameter without name or value");
      return nullptr;
    }
    // In place: the password is among the values.
    auto& [name, value] = given.emplace_back();
    narrow_terminated(parameters[i].name, 256, name);
    // Names are read up to 256 units and values up to 4096; what lies beyond is cut off without an
    // error.
    narrow_terminated(parameters[i].value, 4096, value);
  }
  // Recorded before the attempt, so that a connection that then fails is in the record as well.
  record_open(given);
  Connection* connection = open_connection(given, error);
  // As an SDK should, the stand-in keeps no password past the logon.
  for (auto& parameter : given) kolvameno::wipe(parameter.second);
  // On failure open_connection has already filled the record, and writing success here would erase
  // the reason.
  if (connection != nullptr) ok(error);
  return connection;
}

STANDIN_EXPORT int STANDIN_API RfcCloseConnection(Connection* connection, ErrorInfo* error) {
  if (!is_live(connection)) return invalid_handle(error, "connection");
  record_close();
  // This also takes the handle out of the registry and frees it, so a second close of the same
  // handle is refused by the check above.
  close_connection(connection);
  return ok(error);
}

STANDIN_EXPORT FunctionDesc* STANDIN_API RfcCreateFunctionDesc(const Unit* name, ErrorInfo* error) {
  if (name == nullptr || *name == 0) {
    invalid_parameter(error, "a function description needs a name");
    return nullptr;
  }
  // Only the first 31 units of the name are kept. The caller owns the description until
  // RfcDestroyFunctionDesc.
  auto* description = new FunctionDesc{narrow_terminated(name, 31), {}};
  add_live(description);
  ok(error);
  return description;
}

// Copies the caller's description into a Parameter, checks it, and appends it as the very last
// step, so a refused parameter leaves the function description as it was.
STANDIN_EXPORT int STANDIN_API RfcAddParameter(FunctionDesc* description,
                                               const ParameterDesc* given, ErrorInfo* error) {
  if (!is_live(description)) return invalid_handle(error, "function description");
  if (given == nullptr) return invalid_parameter(error, "no parameter description");
  Parameter parameter;
  // The name is an array of 31 units that may be full to the last one, without a terminating zero;
  // the capacity stops the reading there.
  parameter.name = narrow_terminated(given->name, 31);
  parameter.type = given->type;
  parameter.direction = given->direction;
  parameter.nuc_length = given->nucLength;
  parameter.line = given->typeDescHandle;
  const bool direction_known = given->direction == Import || given->direction == Export ||
                               given->direction == Changing || given->direction == Tables;
  if (parameter.name.empty() || !direction_known)
    return invalid_parameter(error, "parameter '" + parameter.name + "' has no name or direction");
  // For example, a CHAR of 10 characters must come with nucLength 10 and ucLength 20.
  if (char_like(given->type) && (given->nucLength == 0 || given->ucLength != 2 * given->nucLength))
    return invalid_parameter(error, "parameter '" + parameter.name + "' has lengths that do not fit");
  if (given->type == TypeInt && (given->nucLength != 4 || given->ucLength != 4))
    return invalid_parameter(error, "INT parameter '" + parameter.name + "' is not 4 bytes");
  // A table needs a live line type whose length RfcSetTypeLength has fixed, and must repeat that
  // length: for lines of 30 characters, nucLength 30 and ucLength 60. The handle is checked before
  // anything is read through it.
  if (given->type == TypeTable) {
    if (given->direction != Tables || !is_live(given->typeDescHandle) ||
        !given->typeDescHandle->length_set ||
        given->nucLength != given->typeDescHandle->nuc_length ||
        given->ucLength != 2 * given->typeDescHandle->nuc_length)
      return invalid_parameter(error, "table '" + parameter.name + "' has no usable line type");
  } else if (!char_like(given->type) && given->type != TypeInt) {
    return invalid_parameter(error, "parameter '" + parameter.name + "' has a type not offered");
  }
  // Names must be unique, since containers keep their values in maps keyed by name. The comparison
  // heeds case, so "Name" and "NAME" are two parameters.
  if (description->find(parameter.name) != nullptr)
    return invalid_parameter(error, "parameter '" + parameter.name + "' is there already");
  // Parameters have to be complete before the first RfcCreateFunction: a container gets its values
  // and tables from this list at creation, and invoke expects an entry for every table listed.
  description->parameters.push_back(std::move(parameter));
  return ok(error);
}

// Function containers keep a plain pointer to their description, so they have to be destroyed
// before it.
STANDIN_EXPORT int STANDIN_API RfcDestroyFunctionDesc(FunctionDesc* description, ErrorInfo* error) {
  if (!is_live(description)) return invalid_handle(error, "function description");
  remove_live(description);
  delete description;
  return ok(error);
}

STANDIN_EXPORT TypeDesc* STANDIN_API RfcCreateTypeDesc(const Unit* name, ErrorInfo* error) {
  if (name == nullptr || *name == 0) {
    invalid_parameter(error, "a type description needs a name");
    return nullptr;
  }
  auto* type = new TypeDesc;
  type->name = narrow_terminated(name, 31);
  add_live(type);
  ok(error);
  return type;
}

STANDIN_EXPORT int STANDIN_API RfcAddTypeField(TypeDesc* type, const FieldDesc* given,
                                               ErrorInfo* error) {
  if (!is_live(type)) return invalid_handle(error, "type description");
  if (given == nullptr) return invalid_parameter(error, "no field description");
  const std::string name = narrow_terminated(given->name, 31);
  // Only character fields are offered, so offsets and lengths in Unicode bytes are exactly double:
  // a field of 5 characters at offset 10 has ucOffset 20 and ucLength 10.
  if (name.empty() || !char_like(given->type) || given->nucLength == 0 ||
      given->ucLength != 2 * given->nucLength || given->ucOffset != 2 * given->nucOffset)
    return invalid_parameter(error, "field '" + name + "' has a type or lengths not offered");
  type->fields.push_back({name, given->type, given->nucLength, given->nucOffset});
  return ok(error);
}

// Comes after the last RfcAddTypeField: the fields are measured against the length here and
// nowhere else, and table lines are later built and cut at their offsets.
STANDIN_EXPORT int STANDIN_API RfcSetTypeLength(TypeDesc* type, unsigned nuc_length,
                                                unsigned uc_length, ErrorInfo* error) {
  if (!is_live(type)) return invalid_handle(error, "type description");
  // A field at offset 10 with 5 characters needs a line of at least 15; with 14 the call is
  // refused and the type keeps its earlier length.
  for (const Field& field : type->fields)
    if (field.nuc_offset + field.nuc_length > nuc_length)
      return invalid_parameter(error, "field '" + field.name + "' lies beyond the length");
  if (uc_length != 2 * nuc_length) return invalid_parameter(error, "lengths that do not fit");
  type->nuc_length = nuc_length;
  // Until this is set, RfcAddParameter refuses the type as the line of a table.
  type->length_set = true;
  return ok(error);
}

// Table parameters and the tables made from them point to this type without owning it, so it has
// to outlive both.
STANDIN_EXPORT int STANDIN_API RfcDestroyTypeDesc(TypeDesc* type, ErrorInfo* error) {
  if (!is_live(type)) return invalid_handle(error, "type description");
  remove_live(type);
  delete type;
  return ok(error);
}

// Builds a container with an initial value for every parameter, so that getters and invoke find an
// entry even for what the caller never set.
STANDIN_EXPORT DataContainer* STANDIN_API RfcCreateFunction(FunctionDesc* description,
                                                            ErrorInfo* error) {
  if (!is_live(description)) {
    invalid_handle(error, "function description");
    return nullptr;
  }
  auto function = std::make_unique<DataContainer>();
  function->description = description;
  for (const Parameter& parameter : description->parameters) {
    if (parameter.type == TypeTable) {
      auto table = std::make_unique<DataContainer>();
      table->is_table = true;
      table->line = parameter.line;
      // A table is a handle of its own, which RfcGetTable gives out later. Moving the unique_ptr
      // into the map does not change the address registered here.
      add_live(table.get());
      function->tables[parameter.name] = std::move(table);
    } else if (parameter.type == TypeInt) {
      function->integers[parameter.name] = 0;
    } else {
      // Initial values fill the whole field: a NUM of 4 starts as "0000", a CHAR of 3 as three
      // blanks.
      function->texts[parameter.name] =
          std::u16string(parameter.nuc_length, parameter.type == TypeNum ? u'0' : u' ');
    }
  }
  add_live(function.get());
  ok(error);
  // From here the caller owns the container, tables included, until RfcDestroyFunction.
  return function.release();
}

STANDIN_EXPORT int STANDIN_API RfcDestroyFunction(DataContainer* function, ErrorInfo* error) {
  // A table is refused although its handle is live: it belongs to its function, and deleting it
  // here would free it twice.
  if (!is_live(function) || function->is_table) return invalid_handle(error, "function");
  // The tables are freed along with the function, so their handles must leave the registry first;
  // otherwise their addresses would go on counting as live.
  for (const auto& table : function->tables) remove_live(table.second.get());
  remove_live(function);
  delete function;
  return ok(error);
}

STANDIN_EXPORT int STANDIN_API RfcSetChars(DataContainer* container, const Unit* name,
                                           const Unit* value, unsigned length, ErrorInfo* error) {
  if (!is_live(container) || container->is_table) return invalid_handle(error, "function");
  const std::string field = narrow_terminated(name, 31);
  const Parameter* parameter = container->description->find(field);
  if (parameter == nullptr || !char_like(parameter->type))
    return invalid_parameter(error, "field '" + field + "' not found or not of a character type");
  // A value that is too long is refused, not cut. A null value is accepted only with length 0,
  // which sets the field to blanks.
  if (length > parameter->nuc_length || (length > 0 && value == nullptr))
    return invalid_parameter(error, "value of field '" + field + "' longer than the field");
  std::u16string text(value, length);
  // Stored values always have the full field length: "AB" in a field of 5 becomes "AB" and three
  // blanks.
  text.resize(parameter->nuc_length, u' ');
  container->texts[field] = std::move(text);
  return ok(error);
}

#ifndef STANDIN_WITHOUT_INVOKE
STANDIN_EXPORT int STANDIN_API RfcInvoke(Connection* connection, DataContainer* function,
                                         ErrorInfo* error) {
  if (!is_live(connection)) return invalid_handle(error, "connection");
  if (!is_live(function) || function->is_table) return invalid_handle(error, "function");
  const int rc = invoke(*connection, *function, error);
  // For any other code invoke has filled the record itself.
  if (rc == RcOk) ok(error);
  return rc;
}
#endif

STANDIN_EXPORT int STANDIN_API RfcGetInt(DataContainer* container, const Unit* name, int* value,
                                         ErrorInfo* error) {
  if (!is_live(container) || container->is_table) return invalid_handle(error, "function");
  const std::string field = narrow_terminated(name, 31);
  const auto number = container->integers.find(field);
  if (number == container->integers.end())
    return invalid_parameter(error, "field '" + field + "' not found or not an INT");
  if (value != nullptr) *value = number->second;
  return ok(error);
}

// Reads from a function or from the current row of a table, so unlike the other getters it does
// not look at is_table; text_of tells the two apart.
STANDIN_EXPORT int STANDIN_API RfcGetChars(DataContainer* container, const Unit* name,
                                           Unit* buffer, unsigned length, ErrorInfo* error) {
  if (!is_live(container)) return invalid_handle(error, "container");
  unsigned field_length = 0;
  int rc = RcOk;
  const std::u16string* text = text_of(container, narrow_terminated(name, 31), field_length, error, rc);
  if (text == nullptr) return rc;
  // The buffer must hold the whole field, even if the value ends in blanks: 9 units for a field of
  // 10 are refused, and nothing is written.
  if (length < field_length) {
    fill_error(error, RcBufferTooSmall, GroupExternalRuntime, "RFC_BUFFER_TOO_SMALL",
               "buffer smaller than the field");
    return RcBufferTooSmall;
  }
  std::u16string value = *text;
  value.resize(field_length, u' ');
  // Fills the whole buffer and adds no terminating zero: with 12 units for a field of 10, the last
  // two become blanks.
  for (unsigned i = 0; i < length; ++i) buffer[i] = i < value.size() ? value[i] : u' ';
  return ok(error);
}

STANDIN_EXPORT int STANDIN_API RfcGetTable(DataContainer* container, const Unit* name,
                                           DataContainer** table, ErrorInfo* error) {
  if (!is_live(container) || container->is_table) return invalid_handle(error, "function");
  const auto found = container->tables.find(narrow_terminated(name, 31));
  if (found == container->tables.end()) return invalid_parameter(error, "no such table");
  // The function keeps ownership; the handle given out here becomes stray when RfcDestroyFunction
  // is called.
  if (table != nullptr) *table = found->second.get();
  return ok(error);
}

STANDIN_EXPORT int STANDIN_API RfcGetRowCount(DataContainer* table, unsigned* count,
                                              ErrorInfo* error) {
  if (!is_live(table) || !table->is_table) return invalid_handle(error, "table");
  if (count != nullptr) *count = static_cast<unsigned>(table->rows.size());
  return ok(error);
}

STANDIN_EXPORT int STANDIN_API RfcMoveTo(DataContainer* table, unsigned row, ErrorInfo* error) {
  if (!is_live(table) || !table->is_table) return invalid_handle(error, "table");
  // Rows count from 0, so a table of 3 rows takes 0 to 2, and an empty one refuses every row. A
  // refused move leaves the cursor where it was.
  if (row >= table->rows.size()) {
    fill_error(error, RcTableMoveEof, GroupExternalRuntime, "RFC_TABLE_MOVE_EOF",
               "row beyond the table");
    return RcTableMoveEof;
  }
  table->cursor = static_cast<long>(row);
  return ok(error);
}
