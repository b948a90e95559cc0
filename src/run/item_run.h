// The item run: one measurement for each system of a listing.
#pragma once

#include "config/sensor_listing.h"

namespace kolvameno {

// The item-run preamble (console lines, document head) and the run over every listed
// system, then the summary; exit code 0. Never returns.
[[noreturn]] void run_items(SystemListing listing);

}  // namespace kolvameno
