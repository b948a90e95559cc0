// The systems of an item run: the item profile "Dravilon.Prf" or the global listing
// "SAP Dravilon.Gbl".
#pragma once

#include <string>

#include "report/failure.h"

namespace kolvameno {

inline constexpr const char* kItemProfileName = "Dravilon.Prf";
inline constexpr const char* kGlobalListingName = "SAP Dravilon.Gbl";

enum class DisplayNameMode { Profile, Alias, Host, Sid };

struct SystemListing {
  // Profile file names, each followed by '#', in file order. Held whole, however long: a
  // listing is never cut.
  std::string systems;
  DisplayNameMode display_name_mode = DisplayNameMode::Profile;
};

// Reads the listing named by run_state().profile_name (the global listing when it is
// kGlobalListingName, else the item profile), opening run_state().profile_path anew. For the
// global listing it also sets run_state().item_name and replaces run_state().raw_parameters
// by the listing's parameter text (the sensor line's value up to ",Sensor=", colons as
// blanks); for the item profile the item name is the one start-up took from "ITEM=".
// Returns the listing's failure (Errors 1024, 10x1, 1029, 1030, 1025, 1026, in that order)
// when there is one; the run state and `listing` are then left as they were.
MaybeFailure read_sensor_listing(SystemListing& listing);

}  // namespace kolvameno
