#include "rfclib/core/backend.h"

#include <optional>

namespace rfc32 {

namespace {

struct Choice {
  std::unique_ptr<Backend> backend;
  std::optional<ErrorRecord> failure;  // why the chosen backend cannot be had
};

// Never destroyed: the process may end from inside a backend's call (the error handler of the
// sensor does not return), and a backend of the SDK may have a call running on its worker.
Choice& choice() {
  static Choice* made = new Choice;
  return *made;
}

}  // namespace

Backend* chosen_backend(const LibrarySettings& settings, ErrorRecord& failure) {
  Choice& made = choice();
  if (made.backend) return made.backend.get();
  if (made.failure) {
    failure = *made.failure;
    return nullptr;
  }
  if (settings.backend == BackendKind::NwRfc) {
    made.backend = make_nwrfc_backend(settings, failure);
    if (!made.backend) made.failure = failure;
  } else {
    made.backend = make_simulator_backend();
  }
  return made.backend.get();
}

Backend* active_backend() { return choice().backend.get(); }

void reset_backend() {
  Choice& made = choice();
  if (made.backend) made.backend->close_all();
  made.backend.reset();
  made.failure.reset();
}

}  // namespace rfc32
