// The programs that take options answer --version and --help (also as the word help), as
// the Windows executables do under Wine; the sensor's command line has no options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/version.h"
#include "e2e/harness.h"

namespace kolvameno::e2e {
namespace {

TEST(Versions, ToolAndSimulatorAnswerVersionAndHelp) {
  Installation install;
  for (const std::string program : {"kolvameno-profile", "sapsim"}) {
    SCOPED_TRACE(program);
    const RunResult version = install.run(program, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind(install.console(program + " " + kVersion + "\n"), 0), 0u)
        << version.out;
    for (const std::vector<std::string>& help :
         {std::vector<std::string>{"--help"}, {"help"}}) {
      const RunResult r = install.run(program, help);
      EXPECT_EQ(r.exit_code, 0) << help[0];
      EXPECT_NE(r.out.find("--version"), std::string::npos) << help[0] << ": " << r.out;
    }
  }
}

}  // namespace
}  // namespace kolvameno::e2e
