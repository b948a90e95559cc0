// Placeholder until the item run is built.
#include "run/item_run.h"

#include "report/failure.h"

namespace kolvameno {

void run_items(SystemListing) { fail(Failure{"item run not built yet"}); }

}  // namespace kolvameno
