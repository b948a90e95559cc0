// Every numbered message of the sensor, each built in one place.
//
// The texts are the sensor's interface to the people who read its error documents (and to
// the monitoring host, which shows them): they stay exactly as they are, spelling included.
#pragma once

#include <string>
#include <string_view>

#include "report/failure.h"

namespace kolvameno::msg {

// Start-up and profile location.
Failure profile_name_missing();                          // 1001
Failure profile_missing(std::string_view name_or_path);  // 1002
Failure invalid_path_usage();                            // "Sorry, invalid Path-Usage..."

// System profile.
Failure invalid_parameters(std::string_view profile_name);  // 1003
Failure invalid_password(std::string_view profile_name);    // 1004
Failure wrong_password(std::string_view profile_name);      // 1005
Failure username_missing(std::string_view profile_name);    // 1006
Failure password_missing(std::string_view profile_name);    // 1007

// Connection and transaction check.
Failure rfc_open_failed(std::string_view destination);  // 1011
std::string rfc_exception(std::string_view text);        // 1012
std::string sys_exception(std::string_view text);        // 1013
std::string rfc_failure();                               // 1014
std::string other_failure();                             // 1015

// Trace diagnosis: what is appended to a transaction check's error text.
std::string trace_file_missing();                          // " - Look for Trace-File"
std::string trace_without_error();                         // " - Please Check Trace-File !"
std::string trace_error_text(std::string_view error_text);  // " - " + text

// Global sensor listing.
Failure item_profile_missing(std::string_view file_name);       // 1024
Failure global_listing_missing(std::string_view file_name);     // 10x1
Failure server_listing_missing();                               // 1025
Failure item_identification_missing();                          // 1026
Failure invalid_sensor_allocation();                            // 1029
Failure global_sensor_not_found(std::string_view second_argument);  // 1030

// Installation settings (Kolvameno.cfg beside the executable).
Failure settings_unreadable();                                       // 1090
Failure settings_malformed_line(int line_number);                    // 1091
Failure settings_unknown_key(int line_number, std::string_view key); // 1092
Failure settings_duplicate_key(int line_number, std::string_view key);  // 1093
Failure settings_bad_output_mode(int line_number, std::string_view value);  // 1094
Failure settings_bad_password_key(int line_number);                  // 1095
Failure settings_bad_drive(int line_number, std::string_view key);   // 1096

}  // namespace kolvameno::msg
