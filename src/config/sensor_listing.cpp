#include "config/sensor_listing.h"

#include <memory>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/platform/files.h"
#include "base/text_encoding.h"
#include "config/line_pieces.h"
#include "report/messages.h"

namespace kolvameno {

namespace {

constexpr std::string_view kItemProfileMarker = "# Gsng: ";  // exactly this case
constexpr std::string_view kSystemLineMarker = "# GSNG: ";   // compared upper-cased
constexpr std::string_view kSensorLineMarker = "# GSNX: ";   // compared upper-cased

// Marker (columns 1-8) and key (columns 9-18) are compared together.
constexpr std::size_t kKeyWidth = 10;
constexpr std::size_t kComparedWidth = 18;

// Columns, counted from 1.
constexpr std::size_t kListColumn = 21;   // list part of a system line
constexpr std::size_t kValueColumn = 20;  // value of a sensor line

constexpr std::string_view kSensorProgramMark = "Sensor=\"SAP Kolvameno\"";
constexpr std::string_view kParameterTextEnd = ",Sensor=";
constexpr std::string_view kItemKeyword = "Item=";

void colons_to_blanks(std::string& text) {
  for (char& c : text) {
    if (c == ':') c = ' ';
  }
}

// The line from `column` on; empty when the line ends before it.
std::string_view from_column(std::string_view line, std::size_t column) {
  return line.size() >= column ? line.substr(column - 1) : std::string_view{};
}

// The key filled with blanks to 10 characters. A longer key stays whole; only its first 10
// characters reach the comparison.
std::string padded_key(std::string_view key) {
  std::string padded(key);
  if (padded.size() < kKeyWidth) padded.resize(kKeyWidth, ' ');
  return padded;
}

// Whether the first 18 characters of the upper-cased line are those of `pattern`. A line
// shorter than that never matches, as the pattern has no end before its 18th character.
bool matches_pattern(std::string_view upper_line, std::string_view pattern) {
  return upper_line.size() >= kComparedWidth &&
         upper_line.substr(0, kComparedWidth) == pattern.substr(0, kComparedWidth);
}

// The measurement named after "Item=": up to the first blank or comma or the end, at most
// 90 characters, a ':' standing for a blank. Empty without "Item=".
std::string item_name_of(std::string_view item_text) {
  const std::size_t keyword = item_text.find(kItemKeyword);
  if (keyword == std::string_view::npos) return {};
  std::string_view value = item_text.substr(keyword + kItemKeyword.size());
  value = value.substr(0, value.find_first_of(" ,"));
  std::string name(value.substr(0, kItemNameWidth));
  colons_to_blanks(name);
  return name;
}

// The keywords of the sensor line, searched in the whole line as written; a later one in
// this order wins, so Sid wins over Host over Alias over Profile.
DisplayNameMode display_name_mode_of(std::string_view line) {
  DisplayNameMode mode = DisplayNameMode::Profile;
  if (line.find(",Profile") != std::string_view::npos) mode = DisplayNameMode::Profile;
  if (line.find(",Alias") != std::string_view::npos) mode = DisplayNameMode::Alias;
  if (line.find(",Host") != std::string_view::npos) mode = DisplayNameMode::Host;
  if (line.find(",Sid") != std::string_view::npos) mode = DisplayNameMode::Sid;
  return mode;
}

// The parameter text a sensor line gives the run: its value up to ",Sensor=", colons as
// blanks.
std::string parameter_text_of(std::string_view value) {
  std::string text(value.substr(0, value.find(kParameterTextEnd)));
  colons_to_blanks(text);
  return text;
}

MaybeFailure final_checks(const std::string& systems, const std::string& item_name) {
  if (systems.empty()) return Failure{msg::server_listing_missing()};
  if (item_name.empty()) return Failure{msg::item_identification_missing()};
  return std::nullopt;
}

// The file of the request: the one left open for it, or the one at its path opened now.
struct ListingFile {
  explicit ListingFile(const ListingRequest& request)
      : opened(request.open_file ? nullptr
                                 : platform::open_text(request.path, kListingSizeLimit)),
        file(request.open_file ? request.open_file : opened.get()) {}
  std::unique_ptr<platform::TextFile> opened;
  platform::TextFile* file;
};

MaybeFailure read_item_profile(const ListingRequest& request, SystemListing& listing) {
  ListingFile listing_file(request);
  platform::TextFile* file = listing_file.file;
  if (!file) return Failure{msg::item_profile_missing(kItemProfileName)};
  // Nothing of a listing saved as UTF-16 can be read: what its reading finds first, no
  // system line, is said with the reason.
  if (file->saved_as_utf16()) {
    return Failure::unreadable(msg::server_listing_missing(), utf16_refusal(kItemProfileName));
  }

  std::string systems;
  std::string line;
  while (file->read_piece(kLongPieceWidth, line)) {
    if (line.starts_with(kItemProfileMarker)) systems.append(from_column(line, kListColumn));
  }

  // The item name is the one start-up took from "ITEM="; the mode stays Profile.
  if (MaybeFailure failure = final_checks(systems, request.item_name)) return failure;
  listing = SystemListing{};
  listing.systems = std::move(systems);
  listing.item_name = request.item_name;
  return std::nullopt;
}

MaybeFailure read_global_listing(const ListingRequest& request, SystemListing& listing) {
  const std::string key = padded_key(request.sensor_key);
  const std::string system_pattern = std::string(kSystemLineMarker) + key;
  const std::string sensor_pattern = std::string(kSensorLineMarker) + key;

  ListingFile listing_file(request);
  platform::TextFile* file = listing_file.file;
  if (!file) return Failure{msg::global_listing_missing(kGlobalListingName)};
  // The same for the global listing, whose reading finds first that the key has no sensor
  // line.
  if (file->saved_as_utf16()) {
    return Failure::unreadable(msg::global_sensor_not_found(request.second_argument),
                               utf16_refusal(kGlobalListingName));
  }

  std::string systems;
  bool sensor_found = false;
  std::string item_text;
  std::string parameter_text;
  DisplayNameMode mode = DisplayNameMode::Profile;

  std::string line;
  while (file->read_piece(kLongPieceWidth, line)) {
    const std::string upper = upper_cased(line);
    if (matches_pattern(upper, system_pattern)) systems.append(from_column(line, kListColumn));
    if (!sensor_found && matches_pattern(upper, sensor_pattern)) {
      const std::string_view value = from_column(line, kValueColumn);
      if (value.find(kSensorProgramMark) == std::string_view::npos) {
        return Failure{msg::invalid_sensor_allocation()};
      }
      parameter_text = parameter_text_of(value);
      mode = display_name_mode_of(line);
      item_text = value;
      sensor_found = true;
    }
  }

  std::string item_name = item_name_of(item_text);
  if (!sensor_found) return Failure{msg::global_sensor_not_found(request.second_argument)};
  if (MaybeFailure failure = final_checks(systems, item_name)) return failure;

  listing.systems = std::move(systems);
  listing.display_name_mode = mode;
  listing.item_name = std::move(item_name);
  listing.parameter_text = std::move(parameter_text);
  return std::nullopt;
}

}  // namespace

MaybeFailure read_sensor_listing(const ListingRequest& request, SystemListing& out) {
  return request.global ? read_global_listing(request, out) : read_item_profile(request, out);
}

}  // namespace kolvameno
