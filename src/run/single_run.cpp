// Placeholder until the single-system run is built.
#include "run/single_run.h"

#include "report/failure.h"

namespace kolvameno {

void run_single_system(const SystemProfile&) { fail(Failure{"single-system run not built yet"}); }

}  // namespace kolvameno
