// A remote function call as the shared layer hands it to a backend's transport, and its
// answer as the transport hands it back. RfcCall reads the caller's lists into a call,
// checked (parameter_lists.h), and gives it to the connection (connection.h); RfcReceive
// takes the answer and puts it into the caller's lists, records its failure and tells the
// error handler when the connection broke. A transport sees neither the caller's lists nor
// the last error.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rfc32.h"
#include "rfclib/core/last_error.h"
#include "rfclib/core/structures.h"

namespace rfc32 {

// A value of a parameter list: its name, type (RFC_TYPE_CHAR, RFC_TYPE_NUM or RFC_TYPE_INT,
// which is 4 bytes) and length in bytes.
struct Field {
  std::string name;
  unsigned int type = 0;
  unsigned int length = 0;
};

// An exporting value with its bytes (an RFC_TYPE_INT as the 4 bytes of a native int).
struct ExportingValue {
  Field field;
  std::string bytes;
};

// A table of the call: the caller's table as it was at RfcCall.
struct CallTable {
  std::string name;
  const Structure* line = nullptr;  // its installed line structure; null when it names none
  unsigned int line_length = 0;     // of the caller's table
  std::string lines;                // one after the other
};

struct CallRequest {
  std::string function;
  std::vector<ExportingValue> exporting;
  std::vector<CallTable> tables;
};

// An importing value the system sent: as text, its bytes (cut or padded to the caller's
// field when stored); as RFC_TYPE_INT, the 4 bytes of a native int.
struct AnswerValue {
  std::string name;
  std::string bytes;
};

// The lines the system sent for a table, laid out in lines of `line_length` bytes.
struct AnswerTable {
  std::string name;
  unsigned int line_length = 0;
  std::string lines;
};

struct Answer {
  int code = RFC_OK;      // as RfcReceive returns it
  std::string exception;  // for RFC_EXCEPTION and RFC_SYS_EXCEPTION: the exception text
  // Of a code other than RFC_OK: the last error and trace block of the failure.
  ErrorRecord failure;
  // The connection broke during the call: the error handler is told, after the failure is
  // recorded. (A transport marks a connection that cannot go on broken itself.)
  bool connection_broke = false;
  std::vector<AnswerValue> importing;
  std::vector<AnswerTable> tables;
};

// An answer without anything for the caller: RFC_FAILURE and `failure`.
[[gnu::cold]] Answer failed_answer(ErrorRecord failure, bool connection_broke);

// What a backend's transport cannot carry, beyond what every call must be; the shared checks
// refuse it as misuse, in the library's words.
struct CallLimits {
  bool text_exporting_only = false;   // exporting values RFC_TYPE_CHAR or RFC_TYPE_NUM alone
  std::size_t longest_name = 0;       // of a parameter or a table; 0: any length
  bool text_line_structures = false;  // every table names a line structure of CHAR and NUM
  bool tables_without_lines = false;  // tables are sent without lines
};

}  // namespace rfc32
