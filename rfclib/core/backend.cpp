#include "rfclib/core/backend.h"

namespace rfc32 {

namespace {

// What the library keeps for the process: the backend chosen at the first open and the
// connections open on it.
struct Library {
  std::unique_ptr<Backend> backend;
  ConnectionTable connections;
};

// Never destroyed: the process may end from inside a backend's call (the error handler of the
// sensor does not return), and a backend of the SDK may have a call running on its worker.
Library& library() {
  static Library* made = new Library;
  return *made;
}

}  // namespace

Backend& chosen_backend(const LibrarySettings& settings) {
  Library& made = library();
  if (!made.backend) {
    made.backend = settings.backend == BackendKind::NwRfc ? make_nwrfc_backend(settings)
                                                          : make_simulator_backend();
  }
  return *made.backend;
}

ConnectionTable& open_connections() { return library().connections; }

void reset_backend() {
  Library& made = library();
  made.connections.close_all();
  made.connections = ConnectionTable();
  made.backend.reset();
}

}  // namespace rfc32
