// Where the stand-in hangs for ever, for the tests of an SDK whose every step is bounded:
// the environment variable NWRFC_STANDIN_STUCK names the step, "load" (the library's own
// start, inside the system's loader) or "version" (RfcGetVersion). A system that never
// answers the logon, a call or the logoff is sapsim's to play.
#pragma once

#include <string_view>

namespace standin {

inline constexpr const char* kStuckVariable = "NWRFC_STANDIN_STUCK";

// Hangs for ever when the environment names `step`; returns at once otherwise.
void hang_if_stuck_in(std::string_view step);

}  // namespace standin
