// The strict lane: every end-to-end run of the sensor is made twice, first with Strict=Yes
// added to Kolvameno.cfg (its twin), then as the test wrote it. The test sees the second run
// only; the twin is held to what the strict mode promises against it:
//
//   - in the XML output modes, standard output is one well-formed document (xmllint says so)
//     with the root element Prtg, no text element longer than PRTG's 2,000 characters and no
//     two channels of one name, and it carries what the default run's output carries: the
//     same elements with the same texts once the XML escapes are undone and UTF-8 is read
//     back as 8-bit text, but for what the strict mode changes on purpose: Error 1011, Error
//     1002 and the path-usage refusal completed by a reason (any other error text may be, by
//     the line or the file it is about), a text cut at PRTG's limit, a repeated channel name
//     numbered ("PRD.P00 (2)"), the RFC
//     error report as an error document; in an item run a warning on the channel of every
//     failed system (and a channel for a failed system the default run gives none), the
//     first failure's reason in the summary, an error and exit code 2 when none was
//     processed, past 50 channels the note of PRTG's limit, Error 1027 for an item no
//     system can report, and a run past a broken connection going on to its summary;
//   - the console lines and the RFC error report of the default run's standard output are
//     on the twin's standard error, in the same order;
//   - in the text dialects the twin prints what the default run prints.
//
// Both runs start from the same working directory: it is set aside before the twin runs and
// put back for the default run, so the test's expectations about the files a run leaves
// hold as without the lane. The lane is on when the environment sets KOLVAMENO_E2E_STRICT
// (scripts/test strict).
#pragma once

#include <string>
#include <string_view>

#include "e2e/harness.h"

namespace kolvameno::e2e {

bool strict_lane();

// Holds the twin's result against the default run's; records test failures.
void check_strict_twin(const RunResult& plain, const RunResult& twin, bool xml_mode);

// Whether Kolvameno.cfg, as given, puts the sensor in a text dialect (Dunmoric, Ferrask).
bool names_text_dialect(std::string_view settings);

// Whether Kolvameno.cfg, as given, has a Strict line: the test is about that mode itself,
// and its runs get no twin.
bool has_strict_line(std::string_view settings);

}  // namespace kolvameno::e2e
