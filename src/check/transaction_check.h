// The transaction check: RFC_CALL_TRANSACTION_USING on an open connection, its outcome and
// its two channels.
#pragma once

#include <cstdint>
#include <string>

#include "config/system_profile.h"
#include "rfc32.h"

namespace kolvameno {

// What the runs share with the check for one system.
struct SystemCheck {
  const SystemProfile* profile = nullptr;
  std::int32_t start_clock = 0;  // before the RFC environment was installed
  std::int32_t open_clock = 0;   // just after the open returned
  std::string display_name;      // item run: the system's channel label
  bool run_ok = false;           // RunStatus: false is "ERR", true is "OK"
  bool item_found = false;       // item run: the channel of the item was written
};

// Outcome codes of the remote call.
inline constexpr int kOutcomeOk = 0;
inline constexpr int kOutcomeRfcFailure = 1;
inline constexpr int kOutcomeException = 2;
inline constexpr int kOutcomeSysException = 3;

// Calls the transaction named by "TRANID=" and reports it: on success sets check.run_ok and
// writes the text element and the RFC-open and processing channels (in an item run only the
// item's channel, printed at once); otherwise the result document holds the error text.
// Returns the outcome code.
int check_transaction(RfcHandle handle, SystemCheck& check);

// The transaction code from "TRANID=" (in capitals, any length; empty without the keyword).
// The value is read from the typed parameter text at the position the keyword has in the
// upper-cased one, up to the text's next end, and cut at the first blank or comma after its
// first character.
std::string transaction_code();

// The structure descriptions are installed once per process; this forgets their type
// handles so that a test sees a first check again.
void forget_structure_types();

}  // namespace kolvameno
