// What the stand-in keeps behind the SDK's handles: descriptions of functions and of
// structures, function containers with their values, tables with their rows, connections.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "interface.h"

namespace standin {

struct Field {
  std::string name;
  int type = TypeChar;
  unsigned nuc_length = 0;
  unsigned nuc_offset = 0;
};

struct TypeDesc {
  std::string name;
  std::vector<Field> fields;
  unsigned nuc_length = 0;
  bool length_set = false;
};

struct Parameter {
  std::string name;
  int type = TypeChar;
  int direction = Import;
  unsigned nuc_length = 0;
  TypeDesc* line = nullptr;  // of a table
};

struct FunctionDesc {
  std::string name;
  std::vector<Parameter> parameters;
  const Parameter* find(std::string_view wanted) const;
};

using Row = std::map<std::string, std::u16string, std::less<>>;

// A function's values (its CHAR, NUM and INT fields, its tables), or a table's rows. The SDK
// has one handle type for both; so has the stand-in.
struct DataContainer {
  bool is_table = false;
  // A function.
  const FunctionDesc* description = nullptr;
  std::map<std::string, std::u16string, std::less<>> texts;
  std::map<std::string, int, std::less<>> integers;
  std::map<std::string, std::unique_ptr<DataContainer>, std::less<>> tables;
  // A table.
  const TypeDesc* line = nullptr;
  std::vector<Row> rows;
  long cursor = -1;
};

struct Connection;  // session.h

// Every handle the stand-in gave out and has not taken back, so that a stray one is told
// from a live one (RFC_INVALID_HANDLE).
struct Registry {
  std::mutex mutex;
  std::set<const void*> live;
};
Registry& registry();
bool is_live(const void* handle);
void add_live(const void* handle);
void remove_live(const void* handle);

// Texts: Latin-1 both ways, as the library does it; '?' for what Latin-1 lacks.
std::u16string widen(std::string_view text);
std::string narrow(std::u16string_view units);
std::string narrow_terminated(const Unit* text, std::size_t capacity);
// The same into a text of the caller's, in place (for a password: no copy in a temporary).
void narrow(std::u16string_view units, std::string& text);
void narrow_terminated(const Unit* text, std::size_t capacity, std::string& narrowed);

// Fills an error record; the ABAP message's fields only when `message_class` is given.
void fill_error(ErrorInfo* error, int code, int group, std::string_view key,
                std::string_view message, std::string_view message_class = {},
                std::string_view message_type = {}, std::string_view message_number = {});

}  // namespace standin
