// The simulator backend: the operations of rfc32.h over the protocol of docs/protocol.md, to
// the systems sapsim plays.
#include "rfclib/core/backend.h"
#include "rfclib/simulator/connections.h"
#include "rfclib/simulator/remote_call.h"

namespace rfc32 {

namespace {

class SimulatorBackend final : public Backend {
 public:
  RfcHandle open(const OpenRequest& request, const Timeouts& timeouts) override {
    return simulator::open_connection(request, timeouts);
  }
  void close(RfcHandle handle) override { simulator::close_connection(handle); }
  void close_all() override { simulator::close_every_connection(); }
  int call(RfcHandle handle, const char* function, const RfcParameter* exporting,
           RfcTable* tables) override {
    return simulator::send_call(handle, function, exporting, tables);
  }
  int receive(RfcHandle handle, RfcParameter* importing, RfcTable* tables,
              char** exception) override {
    return simulator::receive_answer(handle, importing, tables, exception);
  }
};

}  // namespace

std::unique_ptr<Backend> make_simulator_backend() { return std::make_unique<SimulatorBackend>(); }

}  // namespace rfc32
