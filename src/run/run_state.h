// The process-wide run state of one check: written by start-up (and the item run's preamble),
// read by the runs. It belongs to the run alone: the modules below it get its values as
// arguments.
//
// One process performs one check, so the state is plain global data. Tests reset it with
// reset_run_state().
#pragma once

#include <string>

#include "base/platform/clock.h"
#include "run/parameter_text.h"

namespace kolvameno {

inline constexpr const char* kProgramName = "Kolvameno";
inline constexpr const char* kVersionText = "Vers 4.3 / 29.08.22";

struct RunState {
  // The parameter text (second and third argument joined by one blank), upper-cased (a to z
  // only); every keyword search runs on it.
  std::string run_parameters;
  // The same text as typed, position for position; values that keep their case are copied
  // from it.
  ParameterText raw_parameters;
  // The second argument as typed (named by the message of an unknown global sensor).
  std::string second_argument;

  bool console_echo = false;  // progress lines "* ..." besides the result document
  // A trial from a console ('@' in the typed parameter text): in PRTG mode the profile is
  // opened where it is named, and a failed open shows the library's reason.
  bool console_trial = false;
  bool item_mode = false;     // an item run over listed systems
  std::string item_name;      // the measurement an item run reports, from "ITEM=" or the listing

  // The wall clock at start-up, and the console line formed from it, "* hh:mm:ss SAP
  // Kolvameno Vers ...": formed only when a line is printed (startup_line()), as the local
  // time needs the time zone, which a check without console lines never reads.
  platform::ClockReading started_at = 0;
  std::string startup_line;

  std::string profile_name;       // base file name of the profile
  std::string profile_directory;  // where it was found, ending in '\', or empty
  std::string profile_path;       // profile_directory + profile_name
};

RunState& run_state();
void reset_run_state();

// The start-up line of the run state, formed from started_at at the first call.
const std::string& startup_line();

}  // namespace kolvameno
