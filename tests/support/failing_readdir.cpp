#include "support/failing_readdir.h"

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <dirent.h>
#include <dlfcn.h>
#endif

namespace {

// -1: every call goes to the C library. Otherwise the entries still handed out before the
// failure; one count for whichever listing comes first, the tests read one at a time.
int entries_left = -1;

}  // namespace

#ifndef _WIN32
extern "C" struct dirent* readdir(DIR* directory) {
  using Readdir = struct dirent* (*)(DIR*);
  static const Readdir next = reinterpret_cast<Readdir>(dlsym(RTLD_NEXT, "readdir"));
  if (entries_left < 0) return next(directory);
  if (entries_left == 0) {
    errno = EIO;
    return nullptr;
  }
  struct dirent* entry = next(directory);
  const bool dots = entry != nullptr &&
                    (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0);
  if (entry != nullptr && !dots) --entries_left;
  return entry;
}
#endif

namespace kolvameno::testing {

FailingReaddir::FailingReaddir(int entries) { entries_left = entries; }
FailingReaddir::~FailingReaddir() { entries_left = -1; }

}  // namespace kolvameno::testing
