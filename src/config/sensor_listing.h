// The systems of an item run: the item profile "Dravilon.Prf" or the global listing
// "SAP Dravilon.Gbl".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/platform/files.h"
#include "report/failure.h"

namespace kolvameno {

inline constexpr const char* kItemProfileName = "Dravilon.Prf";
inline constexpr const char* kGlobalListingName = "SAP Dravilon.Gbl";

// The largest listing read: a million entries fit (a larger file counts as missing).
inline constexpr std::uint64_t kListingSizeLimit = std::uint64_t{32} << 20;

// The longest item name, from "ITEM=" or from a sensor line's "Item=".
inline constexpr std::size_t kItemNameWidth = 90;

enum class DisplayNameMode { Profile, Alias, Host, Sid };

// What start-up asks for.
struct ListingRequest {
  std::string path;       // where the profile location found the file
  // The file as the profile location left it open, not read yet: read from there, so that it
  // is opened once. Without it, the file at `path` is opened.
  platform::TextFile* open_file = nullptr;
  bool global = false;    // the global listing; otherwise the item profile
  std::string item_name;  // item profile: the item start-up took from "ITEM="
  // Global listing: the sensor's key (the first word of the upper-cased parameter text) and
  // the second argument as typed, which an unknown key's message names.
  std::string sensor_key;
  std::string second_argument;
};

struct SystemListing {
  // Profile file names, each followed by '#', in file order. Held whole, however long: a
  // listing is never cut.
  std::string systems;
  DisplayNameMode display_name_mode = DisplayNameMode::Profile;
  std::string item_name;  // the item profile's as asked, or the sensor line's
  // Global listing: the parameter text its sensor line gives the rest of the run (the
  // line's value up to ",Sensor=", colons as blanks).
  std::optional<std::string> parameter_text;
};

// Reads the listing of `request` into `out`. Returns the listing's failure (Errors 1024,
// 10x1, 1029, 1030, 1025, 1026, in that order) when there is one; `out` is then left as it
// was. A listing saved as UTF-16 gives the first of them its reading would meet (1025 for
// the item profile, 1030 for the global listing), with the reason "Dravilon.Prf is saved as
// UTF-16; save it as ANSI" (Failure::unreadable_file).
MaybeFailure read_sensor_listing(const ListingRequest& request, SystemListing& out);

}  // namespace kolvameno
