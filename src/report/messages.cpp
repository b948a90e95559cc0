#include "report/messages.h"

#include <algorithm>
#include <string>

#include "base/visible_text.h"
#include "report/time_report.h"

namespace kolvameno::msg {

namespace {

// Copies its three views into a new string, so callers may pass temporaries built in the same
// expression. Only one name fits in the middle; messages with more variable parts join the others
// to `beginning` or `end` first.
std::string make(std::string_view beginning, std::string_view name, std::string_view end) {
  std::string text;
  text.reserve(beginning.size() + name.size() + end.size());
  text.append(beginning).append(name).append(end);
  return text;
}

std::string line_text(int line_number) { return std::to_string(line_number); }

// An empty directory would leave a gap in the sentence, so it is put into words.
std::string directory_text(std::string_view directory) {
  return directory.empty() ? std::string("the working directory") : std::string(directory);
}

// "A", "A or B", "A, B or C" (with `last_joint` " or " or " and ").
std::string listed(const std::vector<std::string>& items, std::string_view last_joint) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The joint goes before each item but the first. With two items i = 1 is already the last, so
    // `last_joint` stands alone and no comma appears; with three, i = 1 gets ", " and i = 2 gets
    // `last_joint`.
    if (i > 0) text.append(i + 1 == items.size() ? last_joint : ", ");
    text.append(items[i]);
  }
  return text;
}

// Words each directory before listed() joins them, keeping their order, which is the order of the
// search.
std::vector<std::string> directory_texts(const std::vector<std::string>& directories) {
  std::vector<std::string> texts;
  for (const std::string& directory : directories) texts.push_back(directory_text(directory));
  return texts;
}

}  // namespace

std::string profile_name_missing() {
  return "Error 1001: Parameter for Profile-Name is missing !";
}
std::string profile_missing(std::string_view name_or_path) {
  return make("Error 1002: Profile ", name_or_path, " is missing...");
}
std::string invalid_path_usage() { return "Sorry, invalid Path-Usage..."; }

std::string looked_in(const std::vector<std::string>& directories) {
  return "looked in " + listed(directory_texts(directories), " and ");
}
// Extends looked_in() by the path file that named the first directory; the variant below says
// instead that no such file exists.
std::string looked_in_path_file_directory(const std::vector<std::string>& directories,
                                          std::string_view path_file) {
  return looked_in(directories) + ", as " + std::string(path_file) + " has it";
}
std::string looked_in_standard_directories(const std::vector<std::string>& directories,
                                           std::string_view path_file) {
  return looked_in(directories) + " (there is no " + std::string(path_file) + ")";
}
std::string name_leaves_directory() {
  return "a name with '/' is not looked for in the custom-sensor directory";
}
std::string path_usage_refused(std::string_view found_in,
                               const std::vector<std::string>& accepted,
                               std::string_view other) {
  // Works on a copy, so that `other` can join the list as its last item and get the " or ". With A
  // and B accepted and directory_of_path_file() as `other`, the text ends "A, B or one that ...
  // leads to"; with `other` empty it ends "A or B".
  std::vector<std::string> alternatives = accepted;
  if (!other.empty()) alternatives.emplace_back(other);
  return "found in " + directory_text(found_in) +
         ", but a profile is taken only from a directory ending in ExeXml\\: " +
         listed(alternatives, " or ");
}
// Words an alternative that has no directory name to show; it is meant as `other` of
// path_usage_refused().
std::string directory_of_path_file(std::string_view path_file) {
  return make("one that ", path_file, " leads to");
}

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

namespace {

// " (line 3)", or "" for no line.
std::string on_line(int line) { return line > 0 ? " (line " + line_text(line) + ")" : ""; }

// Only a count of 1 takes the singular: 0 gives "0 characters".
std::string characters(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

}  // namespace

std::string field_too_short(std::string_view label, std::size_t length, std::size_t minimum,
                            int line) {
  // Without a line there is no length to tell, so `length` and `minimum` are ignored here.
  if (line == 0) return std::string(label) + " missing";
  return std::string(label) + " has " + characters(length) + ", at least " +
         std::to_string(minimum) + " needed" + on_line(line);
}
std::string field_empty(std::string_view label, int line) {
  return std::string(label) + (line == 0 ? " missing" : " empty") + on_line(line);
}
std::string stored_password_length(std::string_view label, std::size_t length,
                                   std::size_t needed, int line) {
  return std::string(label) + " has " + characters(length) + ", a stored password has " +
         std::to_string(needed) + on_line(line);
}
// Names only the label and the line, so nothing of the password reaches the error document.
std::string password_not_descrambled(std::string_view label, int line) {
  return std::string(label) + " does not descramble with this PasswordKey" + on_line(line);
}
std::string password_check_failed(std::string_view label, int line) {
  return std::string(label) + " its check digit does not match" + on_line(line);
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
  return make("the working directory ", directory,
              " cannot be written: Dev_Rfc.Trc and SapRfc.ini cannot be made there");
}
// `why` is appended after make(), whose middle part is already taken by the directory.
std::string library_config_not_made(std::string_view directory, std::string_view why) {
  return make("SapRfc.ini cannot be made in the working directory ", directory, ": ") +
         std::string(why);
}

std::string trace_file_missing() { return "Look for Trace-File"; }
std::string trace_without_error() { return "Please Check Trace-File !"; }
// Starts with its own separator, so it can be appended directly to an error text: "Look for
// Trace-File" becomes " - Look for Trace-File".
std::string trace_appended(std::string_view trace_finding) {
  return " - " + std::string(trace_finding);
}

std::string item_profile_missing(std::string_view file_name) {
  return make("Error 1024: ProFile ", file_name, " is missing...");
}
// The "10x1" is printed literally; it is no placeholder to be filled in.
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

// The items as the item run knows them (report/time_report.h), and how one is written.
std::string unknown_item(std::string_view item_name) {
  std::vector<std::string> items;
  // The list is taken from kMeasurements, so the message follows that table when an item is added
  // or renamed.
  for (const Measurement measurement : kMeasurements) {
    items.emplace_back(measurement_label(measurement));
  }
  // The example is a copy of the label, so replacing its blanks leaves the list above as it is. A
  // label "A B" would be shown as ITEM=A:B, the form in which the item has to be typed.
  std::string example(measurement_label(Measurement::Response));
  std::replace(example.begin(), example.end(), ' ', ':');
  return make("Error 1027: Unknown Item ", item_name, " - the item is ") +
         listed(items, " or ") + ", in ITEM= with a ':' for each blank (ITEM=" + example + ")";
}
// Begins with a blank, since Report puts it straight after a text. It does not compare the two
// numbers itself: Report::channel_note() asks for it only above the limit, so 50 channels get no
// note and 51 do.
std::string channels_beyond_limit(std::size_t limit, std::size_t channels) {
  return " (PRTG shows at most " + std::to_string(limit) + " of these " +
         std::to_string(channels) + " channels)";
}

// The settings messages show what they quote of the file through visible_text(): a bad byte
// of a bad file (a NUL, a line end, an escape) never reaches standard output as itself. The
// file is named as the reader was given it.
std::string settings_unreadable(std::string_view file) {
  return make("Error 1090: Settings-File ", file, " cannot be read...");
}
// The number is joined to the beginning because make() has room for the file name only. The joined
// temporary lives until make() has copied it.
std::string settings_malformed_line(std::string_view file, int line_number) {
  return make("Error 1091: Invalid Line " + line_text(line_number) + " in Settings-File ", file,
              " found...");
}
// The key comes from the file, so it passes through visible_text() before it is joined to the
// beginning.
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
// What is quoted here is the key of the drive setting, not the directory given for it.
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
