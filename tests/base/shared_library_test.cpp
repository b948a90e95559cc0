// Loading a library at run time: only by its full path, never by a name that the platform
// would look for in the working directory or along a search path.
#include "base/platform/shared_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>

#include <cstring>
#endif

namespace kolvameno::platform {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kSystemLibraryName = "kernel32.dll";
constexpr const char* kExported = "GetTickCount";

std::string system_library() {
  char directory[MAX_PATH];
  const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  return std::string(directory, length) + "\\" + kSystemLibraryName;
}
#else
constexpr const char* kSystemLibraryName = "libc.so.6";
constexpr const char* kExported = "strlen";

// The C library's own file, as the dynamic loader found it.
std::string system_library() {
  Dl_info info{};
  EXPECT_NE(dladdr(reinterpret_cast<void*>(&strlen), &info), 0);
  return info.dli_fname != nullptr ? info.dli_fname : "";
}
#endif

TEST(SharedLibrary, ALibraryNamedByItsFullPathIsLoadedAndItsFunctionsFound) {
  std::string error;
  const SharedLibrary library = load_shared_library(system_library(), error);
  ASSERT_TRUE(library.loaded()) << error;
  EXPECT_NE(library.symbol(kExported), nullptr);
  EXPECT_EQ(library.symbol("NoSuchFunctionAnywhere"), nullptr);
}

// Even a library that is there to be found, and loaded in the process already.
TEST(SharedLibrary, ABareNameOrARelativePathIsRefusedWithoutATry) {
  for (const std::string& path :
       {std::string(kSystemLibraryName), "./" + std::string(kSystemLibraryName),
        "lib/" + shared_library_file_name("sapnwrfc")}) {
    std::string error;
    const SharedLibrary library = load_shared_library(path, error);
    EXPECT_FALSE(library.loaded()) << path;
    EXPECT_EQ(error, "not a full path");
  }
}

// The system's words, without the path: the caller names it after them.
TEST(SharedLibrary, AMissingLibraryIsNotLoadedAndTheErrorSaysWhy) {
  std::string error;
  const std::string path = (fs::temp_directory_path() / "no-such-directory" /
                            shared_library_file_name("nothing-here"))
                               .string();
  const SharedLibrary library = load_shared_library(path, error);
  EXPECT_FALSE(library.loaded());
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find("nothing-here"), std::string::npos) << error;
  EXPECT_EQ(library.symbol(kExported), nullptr);
}

#ifdef _WIN32
// A library that Windows looks for by name alone (as a system library may do), planted in
// the working directory: a copy of this program, which the loader would map if it found it.
class LibrarySearch : public ::testing::Test {
 protected:
  void SetUp() override {
    char program[MAX_PATH];
    program_ = std::string(program, GetModuleFileNameA(nullptr, program, MAX_PATH));
    directory_ = fs::temp_directory_path() /
                 ("kv-library-search-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(directory_);
    saved_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(saved_);
    std::error_code error;
    fs::remove_all(directory_, error);
  }
  void plant(const std::string& name) const {
    fs::copy_file(program_, directory_ / name, fs::copy_options::overwrite_existing);
  }

  std::string program_;
  fs::path directory_;
  fs::path saved_;
};

TEST_F(LibrarySearch, ALibraryNamedAloneIsNotLookedForInTheWorkingDirectory) {
  plant("kv-planted.dll");
  fs::current_path(directory_);
  const HMODULE found = LoadLibraryA("kv-planted.dll");
  const DWORD code = GetLastError();
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(code, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  if (found != nullptr) FreeLibrary(found);
}

// What a library loads by name alone at run time it finds beside itself.
TEST_F(LibrarySearch, TheDirectoryOfALoadedLibraryJoinsTheSearch) {
  plant("kv-library.dll");
  plant("kv-companion.dll");
  std::string error;
  const SharedLibrary library =
      load_shared_library((directory_ / "kv-library.dll").string(), error);
  ASSERT_TRUE(library.loaded()) << error;
  const HMODULE companion = LoadLibraryA("kv-companion.dll");
  EXPECT_NE(companion, nullptr) << GetLastError();
  // Unloaded here, so that the directory can go.
  if (companion != nullptr) FreeLibrary(companion);
  FreeLibrary(static_cast<HMODULE>(library.handle));
}
#endif

}  // namespace
}  // namespace kolvameno::platform
