/*
 * Turns a call's shape into the SDK's function description and keeps it for later calls of the
 * same shape. describe looks the shape up by a text key under a lock; on a miss, build creates the
 * function, adds its parameters and gets each table's row type from line_type, which has a map of
 * its own. A failed description is destroyed and not cached, so the next call tries again.
 */
#include "rfclib/nwrfc/function_description.h"

#include <map>
#include <mutex>

#include "rfc32.h"
#include "rfclib/nwrfc/sap_text.h"

namespace rfc32::nwrfc {

namespace {

struct Cache {
  std::mutex mutex;
  std::map<std::string, FunctionDescription*> functions;  // by the shape's key
  std::map<std::string, TypeDescription*> types;          // by the structure's key
};

// Never destroyed: the SDK's descriptions outlive every call, to the end of the process.
Cache& cache() {
  static Cache* made = new Cache;
  return *made;
}

int sdk_type(unsigned int type) {
  switch (type) {
    case RFC_TYPE_NUM: return kTypeNum;
    case RFC_TYPE_INT: return kTypeInt;
    default: return kTypeChar;
  }
}

// Bytes in the 16-bit layout: text doubles, an integer keeps its size. A CHAR of 10 takes 20
// bytes, an INT of 4 stays 4.
unsigned int uc_length(unsigned int type, unsigned int length) {
  return type == RFC_TYPE_INT ? length : 2 * length;
}

// The layout is part of the key, so structures of one name but different lengths or offsets get
// separate types. LINE of length 8 with field A, 4 long at offset 0, gives LINE/8/A:t:4:0, t being
// the type number.
std::string structure_key(const Structure& line) {
  std::string key = line.name + "/" + std::to_string(line.length);
  for (const StructureElement& element : line.elements)
    key += "/" + element.name + ":" + std::to_string(element.type) + ":" +
           std::to_string(element.length) + ":" + std::to_string(element.offset);
  return key;
}

// The bars keep the lists apart: X of length 10 gives F|X:t:10;|| as exporting but F||X:t:10;| as
// importing, so the two do not share a description.
std::string shape_key(const CallShape& shape) {
  std::string key = shape.function;
  for (const auto* list : {&shape.exporting, &shape.importing}) {
    key += "|";
    for (const Field& field : *list)
      key += field.name + ":" + std::to_string(field.type) + ":" + std::to_string(field.length) + ";";
  }
  key += "|";
  for (const TableShape& table : shape.tables) key += table.name + "=" + structure_key(table.line) + ";";
  return key;
}

TypeDescription* line_type(const Sdk& sdk, Cache& made, const Structure& line, ErrorInfo& error) {
  const std::string key = structure_key(line);
  if (const auto found = made.types.find(key); found != made.types.end()) return found->second;
  TypeDescription* type = sdk.create_type_desc(to_sap(line.name).c_str(), &error);
  if (type == nullptr) return nullptr;
  for (const StructureElement& element : line.elements) {
    FieldDescription field{};
    put_sap_field(field.name, 31, element.name);
    field.type = sdk_type(element.type);
    field.nuc_length = element.length;
    field.nuc_offset = element.offset;
    field.uc_length = uc_length(element.type, element.length);
    // Doubling keeps the fields apart, since none grows by more than that: an INT of 4 at offset
    // 10 moves to 20 and fills 20 to 23.
    field.uc_offset = 2 * element.offset;
    field.decimals = element.decimals;
    if (sdk.add_type_field(type, &field, &error) != kRfcOk) {
      ErrorInfo ignored{};
      sdk.destroy_type_desc(type, &ignored);
      return nullptr;
    }
  }
  if (sdk.set_type_length(type, line.length, 2 * line.length, &error) != kRfcOk) {
    ErrorInfo ignored{};
    sdk.destroy_type_desc(type, &ignored);
    return nullptr;
  }
  // Stored only once its fields and length are set, so a half-built type is never found. It stays
  // cached even if the function that needed it fails.
  made.types[key] = type;
  return type;
}

bool add_parameter(const Sdk& sdk, FunctionDescription* function, const std::string& name,
                   int type, int direction, unsigned int nuc, unsigned int uc,
                   TypeDescription* line, ErrorInfo& error) {
  ParameterDescription parameter{};
  put_sap_field(parameter.name, 31, name);
  parameter.type = type;
  parameter.direction = direction;
  parameter.nuc_length = nuc;
  parameter.uc_length = uc;
  parameter.type_description = line;
  return sdk.add_parameter(function, &parameter, &error) == kRfcOk;
}

FunctionDescription* build(const Sdk& sdk, Cache& made, const CallShape& shape, ErrorInfo& error) {
  FunctionDescription* function = sdk.create_function_desc(to_sap(shape.function).c_str(), &error);
  if (function == nullptr) return nullptr;
  bool added = true;
  // Directions are seen from the called function: what the caller exports, it imports. After a
  // failure the && skips the remaining calls, so error keeps that failure's record.
  for (const Field& field : shape.exporting)
    added = added && add_parameter(sdk, function, field.name, sdk_type(field.type),
                                   kDirectionImport, field.length,
                                   uc_length(field.type, field.length), nullptr, error);
  for (const Field& field : shape.importing)
    added = added && add_parameter(sdk, function, field.name, sdk_type(field.type),
                                   kDirectionExport, field.length,
                                   uc_length(field.type, field.length), nullptr, error);
  for (const TableShape& table : shape.tables) {
    if (!added) break;
    TypeDescription* line = line_type(sdk, made, table.line, error);
    added = line != nullptr && add_parameter(sdk, function, table.name, kTypeTable,
                                             kDirectionTables, table.line.length,
                                             2 * table.line.length, line, error);
  }
  if (!added) {
    ErrorInfo ignored{};
    sdk.destroy_function_desc(function, &ignored);
    return nullptr;
  }
  return function;
}

}  // namespace

FunctionDescription* describe(const Sdk& sdk, const CallShape& shape, ErrorInfo& error) {
  Cache& made = cache();
  // Held through the build too, so two threads with the same new shape do not both create it, and
  // line_type can use the types map without locking.
  std::lock_guard<std::mutex> lock(made.mutex);
  const std::string key = shape_key(shape);
  if (const auto found = made.functions.find(key); found != made.functions.end())
    return found->second;
  FunctionDescription* function = build(sdk, made, shape, error);
  if (function != nullptr) made.functions[key] = function;
  return function;
}

}  // namespace rfc32::nwrfc
