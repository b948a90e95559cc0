// The item run: one measurement for each system of a listing.
#pragma once

#include "config/sensor_listing.h"
#include "config/settings.h"
#include "report/report_output.h"
#include "run/check_observer.h"

namespace kolvameno {

// The item-run preamble (the listing's parameter text made the run's, the run's report made
// to `output` in the style of `settings` and that text, console lines, the document head
// printed at once), then every listed system in turn: its profile read from
// run_state().profile_directory + entry with the settings' password key (entries that are
// empty or name no profile are only counted as taken), open, check, close, and the item's
// channel printed as soon as it is formed, for failed systems too where the item is a time
// the run measures itself. Ends with the summary "(***) item: NoSystems=..., Processed=...,
// Failed=..." and returns exit code 0, however many systems failed. `observer` hears of each
// system checked (CheckObserver::system_checked); it changes nothing the run does.
int run_items(const SystemListing& listing, const Settings& settings, ReportOutput& output,
              CheckObserver& observer);

}  // namespace kolvameno
