/*
 * Finds the SDK's library file, loads it, binds its functions and refuses a release that is too
 * old. load_sdk keeps one outcome for the process and gets it from load_sdk_within, which runs
 * load_telling as a bounded job. The job resolves the path, checks the file, loads it, looks up
 * the functions and asks for the version, in that order, since each step needs the one before. It
 * reports its progress under a lock, so that a wait given up can name the step reached.
 */
#include "rfclib/nwrfc/sdk_library.h"

#include <memory>
#include <mutex>

#include "base/platform/installation.h"
#include "base/platform/shared_library.h"
#include "rfclib/nwrfc/library_file_check.h"

namespace rfc32::nwrfc {

namespace platform = kolvameno::platform;

namespace {

// The bytes a stdcall function's arguments take on the stack, each rounded up to 4.
template <typename Result, typename... Arguments>
constexpr unsigned int argument_bytes(Result(KV_SAP_API*)(Arguments...)) {
  // The leading 0u makes a function without arguments yield 0. Arguments of 2, 4 and 8 bytes count
  // as 4 + 4 + 8 = 16.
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
  // Stays null when no export name matches. argument_bytes below uses only the type of target, so
  // passing the null pointer is fine.
  target = nullptr;
  for (const std::string& each : export_names(name, argument_bytes(target), kDecoratedExports)) {
    if (void* found = library.symbol(each.c_str())) {
      target = reinterpret_cast<Function>(found);
      return;
    }
  }
  // Builds a list separated by commas, such as "RfcInvoke, RfcMoveTo", so one message can name all
  // the absent functions.
  missing += missing.empty() ? name : std::string(", ") + name;
}

// The functions of `library`; `missing` names those it lacks.
Sdk functions_of(const platform::SharedLibrary& library, std::string& missing) {
  // The lookup goes on after a missing function. The result may therefore hold null pointers, and
  // a caller must find `missing` empty before calling through it.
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

// How far a load has got, told by the load as it goes, for the message of one that does not
// end in time.
class LoadProgress {
 public:
  enum class Step { Check, Load, Version };
  void reached(Step step, const std::string& path);
  // "its load did not end within 1100 ms (/opt/sdk/libsapnwrfc.so)"
  std::string late(int timeout_ms);

 private:
  // The loading thread writes step and path while the waiting thread may read them for late(); the
  // lock keeps the two values a matching pair.
  std::mutex mutex_;
  Step step_ = Step::Check;
  std::string path_;
};

// A reason and the path it is about, after it.
std::string with_path(const std::string& reason, const std::string& path) {
  return reason + " (" + path + ")";
}

// Checks the SDK's file and loads it.
platform::SharedLibrary load_file(const std::string& path, LoadProgress& progress,
                                  std::string& error) {
  // Reported before the check starts, so that a check that hangs is named as the step that did not
  // end. The same holds for the load below.
  progress.reached(LoadProgress::Step::Check, path);
  const std::string problem = library_file_problem(path);
  if (!problem.empty()) {
    error = with_path("the file " + problem, path);
    return {};
  }
  progress.reached(LoadProgress::Step::Load, path);
  std::string why;
  platform::SharedLibrary library = platform::load_shared_library(path, why);
  if (!library.loaded()) error = with_path(why, path);
  return library;
}

struct Loaded {
  // Set as soon as the one attempt begins; afterwards either sdk has a value or failure tells why
  // not.
  bool tried = false;
  std::optional<LoadedSdk> sdk;
  ErrorRecord failure;
};

// The load as the library's thread carries it out; left to run past its deadline, it owns
// all it uses.
struct LoadJob {
  // A copy of the caller's string, because the job can outlive the call that started it.
  std::string configured_library;
  LoadProgress progress;
  std::optional<LoadedSdk> sdk;
  ErrorRecord failure;
};

void LoadProgress::reached(Step step, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  step_ = step;
  path_ = path;
}

std::string LoadProgress::late(int timeout_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string within = " within " + std::to_string(timeout_ms) + " ms";
  switch (step_) {
    case Step::Check: return with_path("the file could not be read" + within, path_);
    case Step::Load: return with_path("its load did not end" + within, path_);
    case Step::Version: return with_path("RfcGetVersion did not return" + within, path_);
  }
  return {};
}

// The load of load_sdk_within(), unbounded, telling `told` each step.
std::optional<LoadedSdk> load_telling(const std::string& configured_library,
                                      ErrorRecord& failure, LoadProgress& told) {
  // The key is the same for every failure below; status and message are filled in where one
  // occurs. After a success the record still holds this key.
  failure = {"RFC_ERROR_CONFIGURATION", "", "", ""};
  LoadedSdk sdk;
  std::string error;
  const std::optional<std::string> path =
      sdk_path(configured_library, platform::executable_directory(), error);
  platform::SharedLibrary library;
  if (path) {
    sdk.path = *path;
    library = load_file(*path, told, error);
  }
  // Serves both ways of having no library: without a path, library was never assigned and error
  // holds sdk_path's reason; otherwise error comes from load_file.
  if (!library.loaded()) {
    failure.status = "SDK NOT LOADED";
    failure.message = "NetWeaver RFC SDK not loaded: " + error;
    return std::nullopt;
  }
  std::string missing;
  sdk.functions = functions_of(library, missing);
  // Must come before the version call, since get_version itself may be among the functions not
  // found.
  if (!missing.empty()) {
    failure.status = "SDK FUNCTION MISSING";
    failure.message = "NetWeaver RFC SDK lacks " + with_path(missing, sdk.path);
    return std::nullopt;
  }
  // Told before the call into the SDK, so a call that does not return is reported as RfcGetVersion
  // and not as the load.
  told.reached(LoadProgress::Step::Version, sdk.path);
  SdkRelease& release = sdk.release;
  sdk.functions.get_version(&release.major, &release.minor, &release.patch_level);
  if (!release_supported(release)) {
    failure.status = "SDK TOO OLD";
    failure.message = "NetWeaver RFC SDK " + release_text(release) +
                      " is older than 7.21, the oldest this library supports (" + sdk.path +
                      ")";
    return std::nullopt;
  }
  return sdk;
}

// Never destroyed: a job left to run may still use the functions.
Loaded& loaded() {
  static Loaded* once = new Loaded;
  return *once;
}

}  // namespace

std::string sdk_file_name() { return platform::shared_library_file_name("sapnwrfc"); }

std::optional<std::string> sdk_path(const std::string& configured,
                                    const std::string& executable_directory,
                                    std::string& problem) {
  // The conditional yields a new string in either case, and binding it to the reference keeps it
  // alive to the end of the function.
  const std::string& named = configured.empty() ? sdk_file_name() : configured;
  std::optional<std::string> path = platform::full_path_below(executable_directory, named);
  if (path) return path;
  // The path kind separates the two reasons: a path that depends on a current drive or directory
  // is the setting's fault, while otherwise the program's directory is what is lacking.
  problem = platform::path_kind(named) == platform::PathKind::Current
                ? "NwRfcLibrary=" + named +
                      " names no full path and none relative to the program's directory"
                : named + " is looked for beside the program, whose directory is unknown";
  return std::nullopt;
}

std::vector<std::string> export_names(const std::string& name, unsigned int argument_bytes,
                                      bool decorated) {
  std::vector<std::string> names{name};
  // For RfcInvoke with 12 argument bytes this adds "_RfcInvoke@12", tried after the plain name.
  if (decorated) names.push_back("_" + name + "@" + std::to_string(argument_bytes));
  return names;
}

bool release_supported(const SdkRelease& release) { return release.major >= kOldestMajor; }

std::string release_text(const SdkRelease& release) {
  // Drops the thousands and the last digit: 7500 gives 50 and "7.50", while 7020 gives 2, which
  // needs the padding zero to read "7.02".
  const unsigned int minor_digits = release.major % 1000 / 10;
  return std::to_string(release.major / 1000) + "." + (minor_digits < 10 ? "0" : "") +
         std::to_string(minor_digits) + " patch level " + std::to_string(release.patch_level);
}

std::optional<LoadedSdk> load_sdk_within(const std::string& configured_library,
                                         const Deadline& deadline, ErrorRecord& failure) {
  // Shared between this call and the job's lambda, which holds its own reference, so the data
  // stays valid for a job left running after this function has returned.
  auto job = std::make_shared<LoadJob>();
  job->configured_library = configured_library;
  const Bounded run = run_bounded([job] {
    job->sdk = load_telling(job->configured_library, job->failure, job->progress);
  }, deadline);
  // Only now may the job's results be read, because the job is done. The failure record is
  // overwritten even on success, so callers must go by the returned value.
  if (run.outcome == Bounded::InTime) {
    failure = std::move(job->failure);
    return std::move(job->sdk);
  }
  // Uses nothing of the job but its locked progress, since a job that was left may still be
  // writing its sdk and failure.
  failure = {"RFC_ERROR_CONFIGURATION", "SDK NOT LOADED",
             "NetWeaver RFC SDK not loaded: " + (run.outcome == Bounded::Left
                                                     ? job->progress.late(deadline.timeout_ms)
                                                     : run.failure),
             ""};
  return std::nullopt;
}

const LoadedSdk* load_sdk(const std::string& configured_library, const Deadline& deadline,
                          ErrorRecord& failure) {
  Loaded& state = loaded();
  if (!state.tried) {
    // Set before the load, and never reset, so a failure or timeout counts as the one attempt.
    // Later calls do not look at their configured_library either.
    state.tried = true;
    state.sdk = load_sdk_within(configured_library, deadline, state.failure);
  }
  if (!state.sdk) failure = state.failure;
  // Points into the state that is never destroyed or assigned again, so callers may keep the
  // pointer for the life of the process.
  return state.sdk ? &*state.sdk : nullptr;
}

}  // namespace rfc32::nwrfc
