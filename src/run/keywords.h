// The parameter language: the keywords and marks the run finds in the parameter text.
//
// Every search runs on the upper-cased text (run_parameters), first occurrence only, so
// keywords match in any letter case; values that keep their case are copied from the typed
// text (raw_parameters) at the same positions, in the state it has when they are read: an
// end the run has set (at '#' or '@') ends a value too, and a reader that starts behind such
// an end still finds the characters there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "report/report_style.h"
#include "run/run_state.h"

namespace kolvameno {

// "ITEM=": the item name, from the typed text after the keyword up to a blank or a comma
// (of the upper-cased text), the end, or 90 characters; a ':' stands for a blank. Nothing
// without the keyword.
std::optional<std::string> item_keyword(const RunState& state);

// Any of '#', '@', '$', '%': progress lines are printed besides the document.
bool has_echo_mark(const RunState& state);

// '@': a trial from a console, which in PRTG mode opens the profile where it is named.
bool has_trial_mark(const RunState& state);

// "TRANID=": the transaction code in capitals, cut at the first blank or comma after its
// first character; empty without the keyword.
std::string transaction_code(const RunState& state);

// ",START": the transaction starts with mode 'Y'.
bool has_start_option(const RunState& state);

// ",HOST=" and ",NO=": the value as typed up to the next comma or blank (empty when the
// keyword stands without one). Nothing when the keyword is absent.
inline constexpr std::string_view kHostOverride = ",HOST=";
inline constexpr std::string_view kNumberOverride = ",NO=";
std::optional<std::string> connection_override(const RunState& state, std::string_view keyword);

// "CH=": the number written after it, read from at most three typed characters and not past
// a ','; like a decimal conversion, blanks are skipped, a sign is allowed and no digits give
// 0. Nothing without the keyword.
std::optional<int> selected_channel(const RunState& state);

// The first word of the upper-cased text: the key of a global sensor.
std::string first_word(const RunState& state);

// The report style of the run: the output mode and the strict mode of the settings, and the
// channel "CH=" selects.
ReportStyle report_style_of(const RunState& state, const Settings& settings);

}  // namespace kolvameno
