#include "rfclib/core/backend.h"

#include <optional>

namespace rfc32 {

namespace {

// What the library keeps for the process: the backend chosen at the first open (or why it
// cannot be had) and the connections open on it.
struct Library {
  std::unique_ptr<Backend> backend;
  std::optional<ErrorRecord> failure;
  ConnectionTable connections;
};

// Never destroyed: the process may end from inside a backend's call (the error handler of the
// sensor does not return), and a backend of the SDK may have a call running on its worker.
Library& library() {
  static Library* made = new Library;
  return *made;
}

}  // namespace

Expected<Backend*> chosen_backend(const LibrarySettings& settings) {
  Library& made = library();
  if (made.backend) return made.backend.get();
  if (made.failure) return *made.failure;
  if (settings.backend == BackendKind::NwRfc) {
    auto nwrfc = make_nwrfc_backend(settings);
    if (!nwrfc) {
      made.failure = nwrfc.error();
      return std::move(nwrfc.error());
    }
    made.backend = std::move(*nwrfc);
  } else {
    made.backend = make_simulator_backend();
  }
  return made.backend.get();
}

ConnectionTable& open_connections() { return library().connections; }

void reset_backend() {
  Library& made = library();
  made.connections.close_all();
  made.connections = ConnectionTable();
  made.backend.reset();
  made.failure.reset();
}

}  // namespace rfc32
