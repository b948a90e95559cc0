#include <windows.h>

#include <vector>

#include "base/platform/shared_library.h"
#include "base/platform/shared_library_native.h"
#include "base/platform/system_text_win32.h"

// Named by the link of the programs that load no library themselves, so that this file and
// the limit of the library search below are part of every program (CMakeLists.txt).
extern "C" const int kv_library_search_limited = 1;

namespace kolvameno::platform {

void* SharedLibrary::symbol(const char* name) const {
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

std::string shared_library_file_name(const std::string& name) { return name + ".dll"; }

}  // namespace kolvameno::platform

namespace kolvameno::platform::shared_library_native {

namespace {

// From before main() on, a library loaded by name alone is looked for in the executable's
// directory, System32 and the directories added below, no longer in the working directory
// or along PATH. (The programs' own imports are system libraries, which Windows takes from
// System32 only: KERNEL32, msvcrt, WS2_32.)
const bool library_search_limited = SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS) != 0;

// A library that loads another by name alone at run time (rather than through its imports)
// finds it beside itself too: its directory joins the search of the process.
void add_to_search(const std::string& library_path) {
  const std::size_t end = library_path.find_last_of('\\');
  if (end == std::string::npos) return;
  const std::string directory = library_path.substr(0, end + 1);
  const int units = MultiByteToWideChar(CP_ACP, 0, directory.c_str(), -1, nullptr, 0);
  if (units <= 0) return;
  std::vector<wchar_t> wide(static_cast<std::size_t>(units));
  MultiByteToWideChar(CP_ACP, 0, directory.c_str(), -1, wide.data(), units);
  AddDllDirectory(wide.data());
}

}  // namespace

void* load(const std::string& full_path, std::string& reason) {
  // The search flags below take backslashes only.
  std::string path = full_path;
  for (char& c : path)
    if (c == '/') c = '\\';
  add_to_search(path);  // before the load: its initialisation may load libraries already
  // A missing or damaged library must not stop a probe's service at a dialog box.
  DWORD previous_mode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode);
  // The libraries it imports come from its own directory and System32.
  HMODULE handle = LoadLibraryExA(path.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  const DWORD code = handle == nullptr ? GetLastError() : 0;
  SetThreadErrorMode(previous_mode, nullptr);
  // The system's words alone, no guess at their cause: the SDK's file is checked for its
  // word size and processor before it is loaded, and a mismatch is named there.
  if (handle == nullptr) reason = system_text(code);
  return handle;
}

}  // namespace kolvameno::platform::shared_library_native
