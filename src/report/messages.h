// Every numbered message of the sensor, each built in one place. A failure that ends the run
// carries one of these texts (report/failure.h).
//
// The texts are the sensor's interface to the people who read its error documents (and to
// the monitoring host, which shows them): they stay exactly as they are, spelling included.
#pragma once

#include <string>
#include <string_view>


namespace kolvameno::msg {

// Start-up and profile location.
std::string profile_name_missing();                          // 1001
std::string profile_missing(std::string_view name_or_path);  // 1002
std::string invalid_path_usage();                            // "Sorry, invalid Path-Usage..."

// System profile.
std::string invalid_parameters(std::string_view profile_name);  // 1003
std::string invalid_password(std::string_view profile_name);    // 1004
std::string wrong_password(std::string_view profile_name);      // 1005
std::string username_missing(std::string_view profile_name);    // 1006
std::string password_missing(std::string_view profile_name);    // 1007

// Connection and transaction check.
std::string rfc_open_failed(std::string_view destination);  // 1011
std::string rfc_exception(std::string_view text);        // 1012
std::string sys_exception(std::string_view text);        // 1013
std::string rfc_failure();                               // 1014
std::string other_failure();                             // 1015

// What the strict mode's Error 1011 appends when the open could not make SapRfc.ini in the
// working directory `directory` and so never asked the library (which wrote no trace then):
// " - the working directory D cannot be written: Dev_Rfc.Trc and SapRfc.ini cannot be made
// there" when no file can be made there, otherwise " - SapRfc.ini cannot be made in the
// working directory D: " and why.
std::string working_directory_unwritable(std::string_view directory);
std::string library_config_not_made(std::string_view directory, std::string_view why);

// Trace diagnosis: what is appended to a transaction check's error text.
std::string trace_file_missing();                          // " - Look for Trace-File"
std::string trace_without_error();                         // " - Please Check Trace-File !"
std::string trace_error_text(std::string_view error_text);  // " - " + text

// Global sensor listing.
std::string item_profile_missing(std::string_view file_name);       // 1024
std::string global_listing_missing(std::string_view file_name);     // 10x1
std::string server_listing_missing();                               // 1025
std::string item_identification_missing();                          // 1026
std::string invalid_sensor_allocation();                            // 1029
std::string global_sensor_not_found(std::string_view second_argument);  // 1030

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
