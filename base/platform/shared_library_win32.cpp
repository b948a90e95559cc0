#include "base/platform/shared_library.h"

#include <windows.h>

namespace kolvameno::platform {

namespace {

std::string system_text(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
    result.pop_back();
  return result;
}

}  // namespace

void* SharedLibrary::symbol(const char* name) const {
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

SharedLibrary load_shared_library(const std::string& path, std::string& error) {
  const bool has_directory = path.find_first_of("\\/:") != std::string::npos;
  // A missing or damaged library must not stop a probe's service at a dialog box.
  DWORD previous_mode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode);
  HMODULE handle = LoadLibraryExA(path.c_str(), nullptr,
                                  has_directory ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
  const DWORD code = handle == nullptr ? GetLastError() : 0;
  SetThreadErrorMode(previous_mode, nullptr);
  if (handle == nullptr) {
    error = path + ": " + system_text(code);
    if (code == ERROR_BAD_EXE_FORMAT) error += " (a library built for another processor?)";
  }
  return SharedLibrary{handle};
}

std::string shared_library_file_name(const std::string& name) { return name + ".dll"; }

}  // namespace kolvameno::platform
