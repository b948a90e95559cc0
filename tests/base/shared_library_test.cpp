// Loading a library at run time: one the system always has, and one that is not there.
#include "base/platform/shared_library.h"

#include <gtest/gtest.h>

namespace kolvameno::platform {
namespace {

#ifdef _WIN32
constexpr const char* kSystemLibrary = "kernel32.dll";
constexpr const char* kExported = "GetTickCount";
#else
constexpr const char* kSystemLibrary = "libc.so.6";
constexpr const char* kExported = "strlen";
#endif

TEST(SharedLibrary, ALibraryOnTheSearchPathIsLoadedAndItsFunctionsFound) {
  std::string error;
  const SharedLibrary library = load_shared_library(kSystemLibrary, error);
  ASSERT_TRUE(library.loaded()) << error;
  EXPECT_NE(library.symbol(kExported), nullptr);
  EXPECT_EQ(library.symbol("NoSuchFunctionAnywhere"), nullptr);
}

TEST(SharedLibrary, AMissingLibraryIsNotLoadedAndTheErrorNamesIt) {
  std::string error;
  const std::string path = "./no-such-directory/" + shared_library_file_name("nothing-here");
  const SharedLibrary library = load_shared_library(path, error);
  EXPECT_FALSE(library.loaded());
  EXPECT_NE(error.find("nothing-here"), std::string::npos) << error;
  EXPECT_EQ(library.symbol(kExported), nullptr);
}

}  // namespace
}  // namespace kolvameno::platform
