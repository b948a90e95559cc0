// A shared library loaded at run time (dlopen / LoadLibrary), and the functions it exports.
//
// A library once loaded stays loaded for the life of the process: nothing here unloads it,
// so a function found in it stays valid.
#pragma once

#include <string>

namespace kolvameno::platform {

struct SharedLibrary {
  void* handle = nullptr;  // null: not loaded

  bool loaded() const { return handle != nullptr; }

  // The address of the exported symbol `name`; null when the library has none.
  void* symbol(const char* name) const;
};

// Loads the library `path`. A path with a directory in it is loaded from there, and on
// Windows the libraries it needs in turn are looked for in its directory first; a bare file
// name is looked for where the platform looks for libraries (on Windows the executable's
// directory first). Not loaded, with `error` in the system's words, when that fails. On
// Windows no dialog box is shown for a library that is missing or damaged.
SharedLibrary load_shared_library(const std::string& path, std::string& error);

// The file name of a library as the platform writes it: "name.dll" on Windows,
// "libname.so" elsewhere.
std::string shared_library_file_name(const std::string& name);

}  // namespace kolvameno::platform
