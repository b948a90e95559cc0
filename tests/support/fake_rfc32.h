// A scripted stand-in for the twelve operations of rfc32.h and its description, for the
// sensor's unit tests.
//
// Every unit-test program of the sensor links it instead of the real library. Each operation
// appends what the sensor passed to fake_rfc::record() (texts copied at the moment of the
// call, so a test can check them after the sensor's buffers are gone) and answers from
// fake_rfc::script(). reset() clears both; tests call it in their SetUp.
//
// Every operation also names itself in record().events ("RfcOpen", "ItCreate BT_DATA", ...)
// and hands that name to script().on_event, so a test can see the order of calls, or print a
// marker into the sensor's output from a child process (death tests cannot send records back).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rfc32.h"

namespace fake_rfc {

// A text field as the sensor passed it: nothing for a null pointer.
using Text = std::optional<std::string>;

// RfcOpen's record with the record its connection options point at.
struct OpenRecord {
  Text destination;
  int mode = -1;
  bool options_null = true;
  Text client;
  Text user;
  Text password;
  Text language;
  int trace = -1;
  // Mode 0 (host record): hostname, sysnr, gwhost, gwservice. Mode 1 (gateway record):
  // gwhost, gwservice.
  Text hostname;
  int sysnr = -1;
  Text gwhost;
  Text gwservice;
};

// One entry of a parameter list: its fields and, for exporting lists, the bytes at its
// value (exactly `length` of them).
struct Parameter {
  std::string name;
  unsigned int name_length = 0;
  unsigned int type = 0;
  unsigned int length = 0;
  std::string value;
};

struct Table {
  std::string name;
  unsigned int name_length = 0;
  RfcTypeHandle line_type = 0;
  ItHandle table = nullptr;
};

struct Element {
  std::string name;
  unsigned int type = 0;
  unsigned int length = 0;
  unsigned int decimals = 0;
  unsigned int offset = 0;
};

struct StructureInstall {
  std::string name;
  unsigned int element_count = 0;
  std::vector<Element> elements;  // element_count of them
};

struct Call {
  RfcHandle handle = 0;
  std::string function;
  std::vector<Parameter> exporting;  // up to the entry without a name
  std::vector<Table> tables;
};

struct Receive {
  RfcHandle handle = 0;
  std::vector<Parameter> importing;  // value is empty: the fake writes, never reads
  std::vector<Table> tables;
  bool exception_place_given = false;
};

// An internal-table operation: "ItCreate", "ItFill", "ItGetLine" or "ItDelete".
struct TableOperation {
  std::string operation;
  std::string table_name;        // the name given to ItCreate
  unsigned int line_length = 0;  // ItCreate
  unsigned int occurs = 0;       // ItCreate
  unsigned int memory = 0;       // ItCreate
  unsigned int line = 0;         // ItGetLine
};

struct Script {
  RfcHandle open_result = 7;     // RfcOpen
  RfcHandle open_ex_result = 8;  // RfcOpenEx
  int install_result = 0;        // RfcInstallStructure
  int call_result = 0;           // RfcCall
  int receive_result = 0;        // RfcReceive
  // What RfcReceive points the exception text at for results 2 and 3; nothing: null.
  Text exception_text;
  std::int32_t subrc = 0;  // written into an importing "SUBRC"
  // Lines an internal table holds after RfcReceive, by the name it was created with.
  std::map<std::string, unsigned int> table_lines;
  std::set<std::string> failing_creates;  // ItCreate returns null for these names
  std::set<std::string> failing_deletes;  // ItDelete returns 1 for these names
  // When set, RfcCall (or RfcReceive) calls the installed error handler with this text, as
  // the library does when a connection breaks.
  Text call_breaks_with;
  Text receive_breaks_with;
  // What RfcLastError copies into the record (only the texts that are set).
  Text last_key;
  Text last_status;
  Text last_message;
  Text last_internal_status;
  // What RfcLibraryDescription returns.
  std::string library_description = "Backend: Simulator\n";
  std::function<void(const std::string& event)> on_event;
};

struct Record {
  std::vector<std::string> events;
  std::vector<RfcEnvironmentRecord> environments;
  std::vector<OpenRecord> opens;
  std::vector<std::string> connect_strings;
  std::vector<bool> open_ex_error_info_given;
  std::vector<RfcHandle> closes;
  // For each RfcLastError call: whether every byte of the record was 0 when it came in.
  std::vector<bool> last_error_zeroed;
  std::vector<StructureInstall> installs;
  std::vector<Call> calls;
  std::vector<Receive> receives;
  std::vector<TableOperation> table_operations;
  unsigned int tables_alive = 0;  // created and not yet deleted
};

Script& script();
const Record& record();
void reset();

}  // namespace fake_rfc
