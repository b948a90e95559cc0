#include "report/messages.h"

#include <string>

#include "base/visible_text.h"

namespace kolvameno::msg {

namespace {

std::string make(std::string_view beginning, std::string_view name, std::string_view end) {
  std::string text;
  text.reserve(beginning.size() + name.size() + end.size());
  text.append(beginning).append(name).append(end);
  return text;
}

std::string line_text(int line_number) { return std::to_string(line_number); }

}  // namespace

std::string profile_name_missing() {
  return "Error 1001: Parameter for Profile-Name is missing !";
}
std::string profile_missing(std::string_view name_or_path) {
  return make("Error 1002: Profile ", name_or_path, " is missing...");
}
std::string invalid_path_usage() { return "Sorry, invalid Path-Usage..."; }

std::string invalid_parameters(std::string_view profile_name) {
  return make("Error 1003: Invalid Parameter(s) at ", profile_name, " found...");
}
std::string invalid_password(std::string_view profile_name) {
  return make("Error 1004: Invalid Password in Profile ", profile_name, " found...");
}
std::string wrong_password(std::string_view profile_name) {
  return make("Error 1005: Wrong Password in Profile ", profile_name, " found...");
}
std::string username_missing(std::string_view profile_name) {
  return make("Error 1006: Username in Profile ", profile_name, " is missing...");
}
std::string password_missing(std::string_view profile_name) {
  return make("Error 1007: Password in Profile ", profile_name, " is missing...");
}

std::string rfc_open_failed(std::string_view destination) {
  return make("Error 1011: RFC-Open for ", destination, " failed !");
}
std::string rfc_exception(std::string_view text) {
  return "Error 1012: RFC-Exception raised - " + std::string(text);
}
std::string sys_exception(std::string_view text) {
  return "Error 1013: Sys-Exception raised - " + std::string(text);
}
std::string rfc_failure() { return "Error 1014: RFC-Failure raised !"; }
std::string other_failure() { return "Error 1015: Other Failure raised !"; }

std::string working_directory_unwritable(std::string_view directory) {
  return make(" - the working directory ", directory,
              " cannot be written: Dev_Rfc.Trc and SapRfc.ini cannot be made there");
}
std::string library_config_not_made(std::string_view directory, std::string_view why) {
  return make(" - SapRfc.ini cannot be made in the working directory ", directory, ": ") +
         std::string(why);
}

std::string trace_file_missing() { return " - Look for Trace-File"; }
std::string trace_without_error() { return " - Please Check Trace-File !"; }
std::string trace_error_text(std::string_view error_text) {
  return " - " + std::string(error_text);
}

std::string item_profile_missing(std::string_view file_name) {
  return make("Error 1024: ProFile ", file_name, " is missing...");
}
std::string global_listing_missing(std::string_view file_name) {
  return make("Error 10x1: ProFile ", file_name, " is missing...");
}
std::string server_listing_missing() { return "Error 1025: Global Server Listing missing..."; }
std::string item_identification_missing() {
  return "Error 1026: Global Item Idenification missing...";
}
std::string invalid_sensor_allocation() { return "Error 1029: Invalid Sensor-Allocation..."; }
std::string global_sensor_not_found(std::string_view second_argument) {
  return make("Error 1030: Global Sensor ", second_argument, " not found...");
}

// The settings messages show what they quote of the file through visible_text(): a bad byte
// of a bad file (a NUL, a line end, an escape) never reaches standard output as itself. The
// file is named as the reader was given it.
std::string settings_unreadable(std::string_view file) {
  return make("Error 1090: Settings-File ", file, " cannot be read...");
}
std::string settings_malformed_line(std::string_view file, int line_number) {
  return make("Error 1091: Invalid Line " + line_text(line_number) + " in Settings-File ", file,
              " found...");
}
std::string settings_unknown_key(std::string_view file, int line_number, std::string_view key) {
  return make("Error 1092: Unknown Setting " + visible_text(key) + " at Line " +
                  line_text(line_number) + " in Settings-File ",
              file, " found...");
}
std::string settings_duplicate_key(std::string_view file, int line_number,
                                   std::string_view key) {
  return make("Error 1093: Setting " + visible_text(key) + " given twice at Line " +
                  line_text(line_number) + " in Settings-File ",
              file, "...");
}
std::string settings_bad_output_mode(std::string_view file, int line_number,
                                     std::string_view value) {
  return make("Error 1094: Invalid OutputMode " + visible_text(value) + " at Line " +
                  line_text(line_number) + " in Settings-File ",
              file, " found...");
}
// The key itself is a secret: the message names only the line.
std::string settings_bad_password_key(std::string_view file, int line_number) {
  return make("Error 1095: Invalid PasswordKey at Line " + line_text(line_number) +
                  " in Settings-File ",
              file, " found...");
}
std::string settings_bad_drive(std::string_view file, int line_number, std::string_view key) {
  return make("Error 1096: Invalid Drive-Directory " + visible_text(key) + " at Line " +
                  line_text(line_number) + " in Settings-File ",
              file, " found...");
}
std::string settings_bad_strict(std::string_view file, int line_number, std::string_view value) {
  return make("Error 1097: Invalid Strict " + visible_text(value) + " at Line " +
                  line_text(line_number) + " in Settings-File ",
              file, " found...");
}

}  // namespace kolvameno::msg
