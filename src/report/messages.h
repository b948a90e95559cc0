// Every numbered message of the sensor, each built in one place. A failure that ends the run
// carries one of these texts (report/failure.h).
//
// The texts are the sensor's interface to the people who read its error documents (and to
// the monitoring host, which shows them): they stay exactly as they are, spelling included.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kolvameno::msg {

// Start-up and profile location.
std::string profile_name_missing();                          // 1001
std::string profile_missing(std::string_view name_or_path);  // 1002
std::string invalid_path_usage();                            // "Sorry, invalid Path-Usage..."

// Their reasons (Failure::reason). A directory is named as the sensor took it, ending in '\';
// the empty one is the working directory.
// "looked in A, B and C": every directory the profile was looked for in, in that order.
std::string looked_in(const std::vector<std::string>& directories);
// The same, the first of them named by the path file `path_file`.
std::string looked_in_path_file_directory(const std::vector<std::string>& directories,
                                          std::string_view path_file);
// The same, without a path file `path_file`.
std::string looked_in_standard_directories(const std::vector<std::string>& directories,
                                           std::string_view path_file);
// A name that the custom-sensor directory does not take ('/' would lead out of it).
std::string name_leaves_directory();
// Where a refused profile was found, and the directories that would have been accepted
// (each ending in "ExeXml\"), with `other` as the last alternative when it is not empty.
std::string path_usage_refused(std::string_view found_in,
                               const std::vector<std::string>& accepted,
                               std::string_view other);
// That alternative without a path file: "one that " + path_file + " leads to".
std::string directory_of_path_file(std::string_view path_file);

// System profile.
std::string invalid_parameters(std::string_view profile_name);  // 1003
std::string invalid_password(std::string_view profile_name);    // 1004
std::string wrong_password(std::string_view profile_name);      // 1005
std::string username_missing(std::string_view profile_name);    // 1006
std::string password_missing(std::string_view profile_name);    // 1007

// Why a profile failed, said of its line (Failure::reason): "Client.....: has 2 characters,
// at least 3 needed (line 3)". `line` 0: the profile has no line of that label.
std::string field_too_short(std::string_view label, std::size_t length, std::size_t minimum,
                            int line);                                   // 1003
std::string field_empty(std::string_view label, int line);            // 1006, 1007
std::string stored_password_length(std::string_view label, std::size_t length,
                                   std::size_t needed, int line);     // 1004
std::string password_not_descrambled(std::string_view label, int line);  // 1004
std::string password_check_failed(std::string_view label, int line);     // 1005

// Connection and transaction check.
std::string rfc_open_failed(std::string_view destination);  // 1011
std::string rfc_exception(std::string_view text);        // 1012
std::string sys_exception(std::string_view text);        // 1013
std::string rfc_failure();                               // 1014
std::string other_failure();                             // 1015

// Why the open could not make SapRfc.ini in the working directory `directory` and so never
// asked the library (which wrote no trace then): the reason of Error 1011 (Failure::reason,
// which the strict mode appends) and, in every mode, of the console line of a failed open in
// a trial from a console ('@'). "the working directory D cannot be written: Dev_Rfc.Trc and
// SapRfc.ini cannot be made there" when the system refuses to write there (no permission, a
// read-only drive), otherwise "SapRfc.ini cannot be made in the working directory D: " and
// why.
std::string working_directory_unwritable(std::string_view directory);
std::string library_config_not_made(std::string_view directory, std::string_view why);

// Trace diagnosis: what the trace tells, and how a transaction check's error text carries
// it (in every mode).
std::string trace_file_missing();                              // "Look for Trace-File"
std::string trace_without_error();                             // "Please Check Trace-File !"
std::string trace_appended(std::string_view trace_finding);    // " - " + finding

// Global sensor listing.
std::string item_profile_missing(std::string_view file_name);       // 1024
std::string global_listing_missing(std::string_view file_name);     // 10x1
std::string server_listing_missing();                               // 1025
std::string item_identification_missing();                          // 1026
std::string invalid_sensor_allocation();                            // 1029
std::string global_sensor_not_found(std::string_view second_argument);  // 1030

// Item run, strict PRTG mode.
std::string unknown_item(std::string_view item_name);  // 1027, naming the four items
// What a text says past PRTG's channel limit: " (PRTG shows at most 50 of these 51 channels)".
std::string channels_beyond_limit(std::size_t limit, std::size_t channels);

// Installation settings (Kolvameno.cfg beside the executable); each names the file it read.
std::string settings_unreadable(std::string_view file);                                // 1090
std::string settings_malformed_line(std::string_view file, int line_number);           // 1091
std::string settings_unknown_key(std::string_view file, int line_number, std::string_view key);
                                                                                       // 1092
std::string settings_duplicate_key(std::string_view file, int line_number,
                                   std::string_view key);                              // 1093
std::string settings_bad_output_mode(std::string_view file, int line_number,
                                     std::string_view value);                          // 1094
std::string settings_bad_password_key(std::string_view file, int line_number);         // 1095
std::string settings_bad_drive(std::string_view file, int line_number,
                               std::string_view key);                                  // 1096
std::string settings_bad_strict(std::string_view file, int line_number,
                                std::string_view value);                               // 1097

}  // namespace kolvameno::msg
