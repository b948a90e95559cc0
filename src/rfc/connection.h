// Opening and closing the RFC connection to the system a profile describes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/rfc_files.h"
#include "config/system_profile.h"
#include "report/report.h"
#include "rfc32.h"

namespace kolvameno {

// The per-destination file and SapRfc.ini lie in the working directory (base/rfc_files.h).
// A per-destination file larger than kDestinationFileLimit, or anything but a regular file
// under its name (a FIFO, a device: never waited for), counts as no per-destination file,
// as one that cannot be opened does.

// What an open gives: the connection, 0 for none. When the open failed before it asked the
// library (SapRfc.ini could not be made), `failure` says why: the reason of Error 1011
// (Failure::reason, which the strict mode appends) and, in every mode, of the console line
// of a failed open in a trial from a console ('@'). The library's failures are told by its
// last error and trace.
struct OpenOutcome {
  RfcHandle handle = 0;
  std::string failure;
};

// Opens the connection: RfcOpenEx with the connect string when the per-destination file
// "SapRfc." + destination lies in the working directory (it is first copied to
// "SapRfc.ini" and announced by a console line of `report` in every mode), otherwise RfcOpen
// with the open-option record. The open works on copies of the profile's fields: the blank
// extension of user and password never reaches `profile`, and every copy of the password
// is wiped once the library has it. No connection results (0) also when "SapRfc.ini" cannot
// be written in full. A destination that holds '\', '/' or ':' names no file in the working
// directory, so it has no per-destination file.
OpenOutcome open_connection(const SystemProfile& profile, Report& report);

// The name of the per-destination file of `profile`, "SapRfc." + destination, which
// open_connection() looks for in the working directory; nothing for a destination that names
// no file there.
std::optional<std::string> destination_file_name(const SystemProfile& profile);

// Looks for the per-destination file of `profile` as open_connection() will, and opens
// nothing: what finding it costs the first time (on POSIX, where names are matched without
// regard to case, a listing of the working directory, long in a crowded one) is then paid,
// so that a run can pay it before it starts the clock of the open.
void look_for_destination_file(const SystemProfile& profile);

// Closes a connection that open_connection returned; 0 is no connection and is left alone.
void close_connection(RfcHandle handle);

// The system number of the host record: the decimal value of the text's leading digits
// (after blanks and a sign, as atoi reads it), 0 when there are none; a value beyond the
// 32-bit range is held at its limit.
int system_number(std::string_view text);

}  // namespace kolvameno
