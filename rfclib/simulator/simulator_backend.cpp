// The simulator backend: connections over the protocol of docs/protocol.md, to the systems
// sapsim plays.
#include "rfclib/core/backend.h"
#include "rfclib/simulator/open_connection.h"

namespace rfc32 {

namespace {

class SimulatorBackend final : public Backend {
 public:
  std::shared_ptr<Connection> open(const OpenRequest& request, const Timeouts& timeouts) override {
    return simulator::open_connection(request, timeouts);
  }
  std::string description(const Timeouts&) override { return "Backend: Simulator\n"; }
};

}  // namespace

std::unique_ptr<Backend> make_simulator_backend() { return std::make_unique<SimulatorBackend>(); }

}  // namespace rfc32
