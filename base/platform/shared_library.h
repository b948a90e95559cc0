// A shared library loaded at run time (dlopen / LoadLibrary), and the functions it exports.
//
// A library is loaded only by its full path, from where an administrator put it: never by a
// bare name or a relative path, which the platform would look for in the working directory
// or along a search path that the environment decides. A library once loaded stays loaded
// for the life of the process: nothing here unloads it, so a function found in it stays
// valid.
//
// The libraries a loaded library needs in turn: on Windows from its own directory and the
// system's (System32), never the working directory or PATH. On POSIX as the dynamic loader
// finds a library's dependencies (LD_LIBRARY_PATH, the library's RUNPATH, such as $ORIGIN
// for its own directory, then ld.so.conf and the system's directories).
//
// On Windows every program of this system also limits the search of the libraries it loads
// otherwise (a system library loading another by name) to the executable's directory,
// System32 and the directories of the libraries loaded here, from before main() on
// (shared_library_win32.cpp; the programs that load no library here are linked with it all
// the same, see CMakeLists.txt).
#pragma once

#include <string>

namespace kolvameno::platform {

struct SharedLibrary {
  void* handle = nullptr;  // null: not loaded

  bool loaded() const { return handle != nullptr; }

  // The address of the exported symbol `name`; null when the library has none.
  void* symbol(const char* name) const;
};

// Loads the library at `full_path` (installation.h: path_kind() Full). Not loaded, with
// `error` in the system's words (without the path, which the caller names), when that fails;
// a path that is not full is refused without a try ("not a full path"). On Windows no dialog
// box is shown for a library that is missing or damaged.
SharedLibrary load_shared_library(const std::string& full_path, std::string& error);

// The file name of a library as the platform writes it: "name.dll" on Windows,
// "libname.so" elsewhere.
std::string shared_library_file_name(const std::string& name);

}  // namespace kolvameno::platform
