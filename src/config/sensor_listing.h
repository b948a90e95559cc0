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
  std::string systems;  // profile file names, each followed by '#', in file order
  DisplayNameMode display_name_mode = DisplayNameMode::Profile;
};

// Reads the listing named by run_state().profile_name at run_state().profile_path. For the
// global listing it also sets run_state().item_name and replaces run_state().raw_parameters
// by the listing's parameter text; for the item profile the item name is the one start-up
// took from "ITEM=". Returns the listing's failure (Errors 1024, 10x1, 1029, 1030, 1025,
// 1026) when there is one.
MaybeFailure read_sensor_listing(SystemListing& listing);

}  // namespace kolvameno
