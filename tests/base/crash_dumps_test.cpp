#include "base/platform/crash_dumps.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

namespace kolvameno::platform {
namespace {

#ifdef _WIN32
TEST(CrashDumps, NoDialogBoxForACrash) {
  refuse_crash_dumps();
  const UINT mode = GetErrorMode();
  EXPECT_NE(mode & SEM_NOGPFAULTERRORBOX, 0u);
  EXPECT_NE(mode & SEM_FAILCRITICALERRORS, 0u);
}
#else
// In a child of its own, so that the test program keeps its own core dumps.
TEST(CrashDumps, NoCoreFileAndNotDumpable) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit any{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_CORE, &any);  // as far as the test may raise it
    refuse_crash_dumps();
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    int code = core.rlim_cur == 0 && core.rlim_max == 0 ? 0 : 1;
#ifdef __linux__
    if (prctl(PR_GET_DUMPABLE) != 0) code |= 2;
#endif
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the core size limit is not 0, soft and hard";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the process is still dumpable";
}
#endif

}  // namespace
}  // namespace kolvameno::platform
