// The simulated SAP system of the end-to-end cases: the native sapsim of this build, also
// when the programs under test are Windows executables run under Wine.
//
//   SapsimProcess sim("[system PRD]\nlogon = 100 MONITOR secret\n");
//   std::uint16_t port = sim.port("PRD");
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sapsim/launch/process.h"

namespace kolvameno::e2e {

class SapsimProcess : public sapsim::Process {
 public:
  explicit SapsimProcess(std::string_view config_text,
                         std::chrono::milliseconds ready_limit = std::chrono::seconds(10),
                         std::vector<std::string> extra_arguments = {})
      : sapsim::Process(std::filesystem::path(KV_NATIVE_BIN_DIR) / "sapsim", config_text,
                        ready_limit, std::move(extra_arguments)) {}
};

}  // namespace kolvameno::e2e
