// One remote function call as the SDK carries it out, on the worker thread: the function
// container made from the call's description, the exporting values set, RfcInvoke, and what
// came back read into the caller's 8-bit form (importing values, table lines laid out at the
// offsets of the installed structures). The job owns all it uses, so that one left to run
// past its timeout touches nothing of its caller's.
#pragma once

#include <string>
#include <vector>

#include "rfclib/nwrfc/function_description.h"
#include "rfclib/nwrfc/sdk.h"

namespace rfc32::nwrfc {

struct CallJob {
  // Given.
  const Sdk* sdk = nullptr;
  Connection* connection = nullptr;
  CallShape shape;
  std::vector<std::string> exporting_values;  // one per shape.exporting, of its length
  std::vector<unsigned int> line_lengths;     // of the caller's tables, one per shape.tables

  // Found. `stage` tells how far the job got: a failure before the invoke or after it is the
  // library's (the SDK's record or `problem` says what), one of the invoke is the call's.
  enum class Stage { NotRun, Prepare, Invoke, Read, Done };
  Stage stage = Stage::NotRun;
  int rc = -1;         // RfcInvoke's return code, once it was called
  ErrorInfo error{};   // the SDK's record of the failure
  std::string problem; // a failure found by the job itself
  std::vector<std::string> importing_values;  // one per shape.importing: an INT as 4 native bytes
  std::vector<std::string> table_lines;       // one per shape.tables: its lines, one after another
};

// The most bytes of lines a call may bring back in all its tables.
inline constexpr std::size_t kMaxAnswerBytes = 64u << 20;

void run_call(CallJob& job);

}  // namespace rfc32::nwrfc
