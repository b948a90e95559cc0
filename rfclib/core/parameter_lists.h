// The parameter and table lists of RfcCall and RfcReceive, walked one way for both backends:
// read into the call that a transport sends, checked on the way, and filled from the answer
// it brings back.
//
// A list ends with an entry whose name is null; a name is as long as its name_length says
// (0: up to its terminator). Every call must have lists with an end, values with a type of
// rfc32.h, a length and a place (an RFC_TYPE_INT of 4 bytes), and tables that are open
// internal tables whose line structure, when they name one, is installed and fits their
// lines. What a backend cannot carry beyond that, its CallLimits say.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rfc32.h"
#include "rfclib/core/expected.h"
#include "rfclib/core/remote_call.h"

namespace rfc32 {

// A list longer than this has lost its terminating entry.
inline constexpr std::size_t kMaxListEntries = 10000;

// The name of a list entry: `length` 0 means the name is terminated; otherwise it is at most
// `length` characters long.
std::string name_of(const char* name, unsigned int length);

// The call of `function` with the caller's exporting values and tables (their lines as they
// are now); a refusal of RfcCall when a list or an entry is not usable.
Expected<CallRequest> read_call(const char* function, const RfcParameter* exporting,
                                const RfcTable* tables, const CallLimits& limits);

// The importing values the caller asks for; a refusal of RfcReceive when the list or an entry
// is not usable.
Expected<std::vector<Field>> read_importing(const RfcParameter* importing,
                                            const CallLimits& limits);

// Puts what `answer` brought into the caller's lists: each importing value into the field of
// that name, the lines of each table into the caller's table of that name whose lines are of
// the length they were laid out in (a table the caller changed since the call is left out).
// What the answer does not hold is left as it is.
void store_answer(const Answer& answer, RfcParameter* importing, RfcTable* tables);

}  // namespace rfc32
