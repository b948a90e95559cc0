#include "rfclib/nwrfc/sdk_library.h"

#include <cstdio>

#include "base/platform/installation.h"
#include "base/platform/regular_file.h"
#include "base/platform/shared_library.h"

namespace rfc32::nwrfc {

namespace platform = kolvameno::platform;

namespace {

// The bytes a stdcall function's arguments take on the stack, each rounded up to 4.
template <typename Result, typename... Arguments>
constexpr unsigned int argument_bytes(Result(KV_SAP_API*)(Arguments...)) {
  return (0u + ... + static_cast<unsigned int>((sizeof(Arguments) + 3) / 4 * 4));
}

#if defined(_WIN32) && !defined(_WIN64)
constexpr bool kDecoratedExports = true;
#else
constexpr bool kDecoratedExports = false;
#endif

// Finds `name` in `library` as `target`'s type; adds the name to `missing` when absent.
template <typename Function>
void find(const platform::SharedLibrary& library, const char* name, Function& target,
          std::string& missing) {
  target = nullptr;
  for (const std::string& each : export_names(name, argument_bytes(target), kDecoratedExports)) {
    if (void* found = library.symbol(each.c_str())) {
      target = reinterpret_cast<Function>(found);
      return;
    }
  }
  missing += missing.empty() ? name : std::string(", ") + name;
}

// The functions of `library`; `missing` names those it lacks.
Sdk functions_of(const platform::SharedLibrary& library, std::string& missing) {
  Sdk sdk{};
  find(library, "RfcGetVersion", sdk.get_version, missing);
  find(library, "RfcOpenConnection", sdk.open_connection, missing);
  find(library, "RfcCloseConnection", sdk.close_connection, missing);
  find(library, "RfcCreateFunctionDesc", sdk.create_function_desc, missing);
  find(library, "RfcAddParameter", sdk.add_parameter, missing);
  find(library, "RfcDestroyFunctionDesc", sdk.destroy_function_desc, missing);
  find(library, "RfcCreateTypeDesc", sdk.create_type_desc, missing);
  find(library, "RfcAddTypeField", sdk.add_type_field, missing);
  find(library, "RfcSetTypeLength", sdk.set_type_length, missing);
  find(library, "RfcDestroyTypeDesc", sdk.destroy_type_desc, missing);
  find(library, "RfcCreateFunction", sdk.create_function, missing);
  find(library, "RfcDestroyFunction", sdk.destroy_function, missing);
  find(library, "RfcSetChars", sdk.set_chars, missing);
  find(library, "RfcInvoke", sdk.invoke, missing);
  find(library, "RfcGetInt", sdk.get_int, missing);
  find(library, "RfcGetChars", sdk.get_chars, missing);
  find(library, "RfcGetTable", sdk.get_table, missing);
  find(library, "RfcGetRowCount", sdk.get_row_count, missing);
  find(library, "RfcMoveTo", sdk.move_to, missing);
  return sdk;
}

// Only a regular file counts: a FIFO under the name is not waited for.
bool file_exists(const std::string& path) {
  std::FILE* file = platform::open_regular_file(path, false, 0).file;
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// Loads the first candidate that loads; the error of the one that says most when none does:
// a file that is there but cannot be loaded (a library it needs is missing) before one that
// is not found at all.
platform::SharedLibrary load_first(const std::vector<std::string>& candidates,
                                   std::string& loaded_from, std::string& error) {
  std::string present_error;
  std::string last_error;
  for (const std::string& candidate : candidates) {
    std::string why;
    const platform::SharedLibrary library = platform::load_shared_library(candidate, why);
    if (library.loaded()) {
      loaded_from = candidate;
      return library;
    }
    if (present_error.empty() && file_exists(candidate)) present_error = why;
    last_error = why;
  }
  error = present_error.empty() ? last_error : present_error;
  return {};
}

struct Loaded {
  bool tried = false;
  std::optional<Sdk> sdk;
  ErrorRecord failure;
};

Loaded& loaded() {
  static Loaded once;
  return once;
}

}  // namespace

std::string sdk_file_name() { return platform::shared_library_file_name("sapnwrfc"); }

std::vector<std::string> sdk_candidates(const std::string& configured,
                                        const std::string& executable_directory) {
  if (!configured.empty()) return {configured};
  std::vector<std::string> candidates;
  if (!executable_directory.empty()) candidates.push_back(executable_directory + sdk_file_name());
  candidates.push_back(sdk_file_name());
  return candidates;
}

std::vector<std::string> export_names(const std::string& name, unsigned int argument_bytes,
                                      bool decorated) {
  std::vector<std::string> names{name};
  if (decorated) names.push_back("_" + name + "@" + std::to_string(argument_bytes));
  return names;
}

bool release_supported(const SdkRelease& release) { return release.major >= kOldestMajor; }

std::string release_text(const SdkRelease& release) {
  const unsigned int minor_digits = release.major % 1000 / 10;
  return std::to_string(release.major / 1000) + "." + (minor_digits < 10 ? "0" : "") +
         std::to_string(minor_digits) + " patch level " + std::to_string(release.patch_level);
}

std::optional<Sdk> load_sdk_library(const std::string& configured_library, ErrorRecord& failure) {
  failure = {"RFC_ERROR_CONFIGURATION", "", "", ""};
  std::string loaded_from;
  std::string error;
  const platform::SharedLibrary library = load_first(
      sdk_candidates(configured_library, platform::executable_directory()), loaded_from, error);
  if (!library.loaded()) {
    failure.status = "SDK NOT LOADED";
    failure.message = "NetWeaver RFC SDK not loaded: " + error;
    return std::nullopt;
  }
  std::string missing;
  const Sdk sdk = functions_of(library, missing);
  if (!missing.empty()) {
    failure.status = "SDK FUNCTION MISSING";
    failure.message = loaded_from + " lacks " + missing;
    return std::nullopt;
  }
  SdkRelease release;
  sdk.get_version(&release.major, &release.minor, &release.patch_level);
  if (!release_supported(release)) {
    failure.status = "SDK TOO OLD";
    failure.message = "NetWeaver RFC SDK " + release_text(release) +
                      " is older than 7.21, the oldest this library supports";
    return std::nullopt;
  }
  return sdk;
}

const Sdk* load_sdk(const std::string& configured_library, ErrorRecord& failure) {
  Loaded& state = loaded();
  if (!state.tried) {
    state.tried = true;
    state.sdk = load_sdk_library(configured_library, state.failure);
  }
  if (!state.sdk) failure = state.failure;
  return state.sdk ? &*state.sdk : nullptr;
}

}  // namespace rfc32::nwrfc
