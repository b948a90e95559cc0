/*
 * Tells process numbers and probes others with signal 0, which delivers nothing; EPERM still
 * proves the process exists.
 */
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform/process_id.h"

namespace kolvameno::platform {

long process_id() { return static_cast<long>(getpid()); }

bool process_runs(long id) {
  // Zero and negative numbers would address process groups.
  if (id <= 0 || static_cast<long>(static_cast<pid_t>(id)) != id) return false;
  return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace kolvameno::platform
