// The description of a remote function as this backend gives it to the SDK: built from the
// parameter lists of RfcCall and RfcReceive and the structures the caller installed, so that
// no lookup in the system's dictionary happens (nor lands inside a measured call).
//
//   exporting value (MODE, TCODE)   import parameter, CHAR or NUM of its length
//   importing value (SUBRC)         export parameter, INT of 4 bytes, or CHAR or NUM
//   table (BT_DATA, L_ERRORS)       tables parameter, its line the installed structure: each
//                                   element a CHAR or NUM field at its offset
//
// Lengths in a system of 2-byte characters are twice those in one of 1-byte characters, for
// the fields as for the offsets; an INT takes 4 bytes in both.
#pragma once

#include <string>
#include <vector>

#include "rfclib/core/remote_call.h"
#include "rfclib/core/structures.h"
#include "rfclib/nwrfc/sdk.h"

namespace rfc32::nwrfc {

struct TableShape {
  std::string name;
  Structure line;  // a copy of the installed structure
};

struct CallShape {
  std::string function;
  std::vector<Field> exporting;
  std::vector<Field> importing;
  std::vector<TableShape> tables;
};

// The description of `shape`, built at its first use and kept for the process (with the
// type descriptions of its lines); null, with `error` filled by the SDK, when the SDK does
// not take it. Safe to call from any thread.
FunctionDescription* describe(const Sdk& sdk, const CallShape& shape, ErrorInfo& error);

}  // namespace rfc32::nwrfc
