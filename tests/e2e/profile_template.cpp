/*
 * Runs the profile tool on the first call only and keeps the text it wrote for the rest of the
 * process. Later calls copy that text and swap the placeholder port for their own.
 */
#include "e2e/profile_template.h"

#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace kolvameno::e2e {

namespace {

constexpr const char* kGatewayLine = "Gwservice..: ";
// Both the tool's argument and the search text, so the two stay in step.
constexpr const char* kPortPlaceholder = "65535";

const std::string& written_profile() {
  static const std::string profile = [] {
    Installation tool;
    RunOptions options;
    options.input = std::string("secret\n");
    const RunResult written = tool.run(
        "kolvameno-profile",
        {"new", "SAP1.P00", "--extcompany", "Test", "--destination", "PRD", "--client", "100",
         "--user", "monitor", "--language", "E", "--mode", "R/3", "--hostname", "127.0.0.1",
         "--sysnr", "00", "--gwhost", "127.0.0.1", "--gwservice", kPortPlaceholder},
        options);
    EXPECT_EQ(written.exit_code, 0) << written.out << written.err;
    return tool.read_file("SAP1.P00").value_or("");
  }();
  return profile;
}

}  // namespace

std::string profile_for_port(std::uint16_t port) {
  // A copy, so the cached text keeps its placeholder for the next port.
  std::string profile = written_profile();
  const std::size_t gateway = profile.find(std::string(kGatewayLine) + kPortPlaceholder);
  if (gateway == std::string::npos) {
    ADD_FAILURE() << "the profile tool wrote no gateway service line:\n" << profile;
    return profile;
  }
  // Skips the label and replaces only the number: port 3300 turns "Gwservice..: 65535" into
  // "Gwservice..: 3300".
  profile.replace(gateway + std::string(kGatewayLine).size(),
                  std::string(kPortPlaceholder).size(), std::to_string(port));
  return profile;
}

}  // namespace kolvameno::e2e
