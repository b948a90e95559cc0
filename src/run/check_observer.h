// What a check finds on its way to its result, for a trial that shows it step by step
// (kolvameno-profile try). A check the monitoring host starts has no observer; one only
// looks: it changes nothing the check does or prints.
#pragma once

#include <string>

#include "config/profile_location.h"
#include "config/sensor_listing.h"
#include "config/settings.h"
#include "config/system_profile.h"
#include "report/failure.h"
#include "run/system_check.h"

namespace kolvameno {

// What the command line asks for, as start-up read it: a trial learns it so, not from the
// run state, which is the run's alone.
struct AskedCheck {
  // The profile to be located: a system profile, or an item run's listing (the item profile
  // Dravilon.Prf, or the global listing SAP Dravilon.Gbl).
  std::string profile_name;
  bool item_run = false;
  bool global_listing = false;
  bool console_echo = false;  // a mark # @ $ %: progress lines besides the document
};

class CheckObserver {
 public:
  // The command line, read; the settings are read next (unless it failed: no argument).
  virtual void command_line_read(const AskedCheck& check) = 0;
  // The installation settings as read (on a failure, the defaults but for the strict mode).
  virtual void settings_read(const Settings& settings, const MaybeFailure& failure) = 0;
  // What the profile location was asked and what it found.
  virtual void profile_located(const ProfileRequest& request, const LocatedProfile& profile,
                               const MaybeFailure& failure) = 0;
  // The single run's system profile, read; its run follows unless it failed.
  virtual void system_profile_read(const SystemProfile& profile, const MaybeFailure& failure) = 0;
  // The item run's listing, read; its run follows unless it failed.
  virtual void listing_read(const SystemListing& listing, const MaybeFailure& failure) = 0;
  // A system opened, checked and closed: the single run's, `name` its profile, its document
  // printed by then; or each of an item run's, `name` its entry in the listing, its channel
  // printed by then. An item run opens a system whose profile failed (`profile_failure`)
  // all the same, but does not check it; the single run never gets so far with one.
  virtual void system_checked(const std::string& name, const MaybeFailure& profile_failure,
                              const SystemResult& result) = 0;

 protected:
  ~CheckObserver() = default;
};

}  // namespace kolvameno
