/*
 * Turns measured times into channels in two ways. ChannelReport begins the document in
 * call_succeeded and its add_time calls then append to it, so the order matters: a later
 * call_succeeded would start the document over. ItemReport ignores the call and passes its one
 * matching time through the document, which it prints and empties at once.
 */
#include "report/time_report.h"

#include <array>
#include <utility>

#include "report/time_text.h"

namespace kolvameno {

namespace {

struct MeasurementNames {
  std::string_view key;
  std::string_view label;
};

// Indexed by the enum's value, so the rows must stay in the order of Measurement.
constexpr std::array<MeasurementNames, 4> kNames{{
    {"RFC_Open", "RFC-Open Time"},
    {"Processing", "Processing Time"},
    {"RFC_Close", "RFC-Close Time"},
    {"Response_Time", "Response Time"},
}};

const MeasurementNames& names_of(Measurement measurement) {
  return kNames[static_cast<std::size_t>(measurement)];
}

}  // namespace

std::string_view measurement_label(Measurement measurement) {
  return names_of(measurement).label;
}

std::optional<Measurement> measurement_named(std::string_view item_name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i].label == item_name) return static_cast<Measurement>(i);
  }
  return std::nullopt;
}

ChannelReport::ChannelReport(Report& report, std::string destination)
    : report_(report), destination_(std::move(destination)) {}

void ChannelReport::call_succeeded(std::string_view transaction_code, bool start) {
  report_.begin_document();
  report_.begin_text();
  report_.append_document("(" + destination_ + ") SAP Kolvameno: TranId = " +
                          std::string(transaction_code) + " (Respones-Times)");
  if (start) report_.append_document(",Start...");
  report_.end_text();
}

void ChannelReport::add_time(Measurement measurement, std::int32_t milliseconds) {
  const MeasurementNames& names = names_of(measurement);
  report_.add_channel(names.key, names.label, format_milliseconds(milliseconds), kTimeUnit);
}

ItemReport::ItemReport(Report& report, std::string_view item_name, std::string display_name)
    : report_(report),
      item_(measurement_named(item_name)),
      display_name_(std::move(display_name)) {}

void ItemReport::add_time(Measurement measurement, std::int32_t milliseconds) {
  // An item name that matched no label leaves item_ empty, which differs from every measurement,
  // so nothing is printed and item_found_ stays false.
  if (item_ != measurement || item_found_) return;
  item_found_ = true;
  report_.clear_document();
  // failed_ is read here, so mark_failed() has an effect only before the item's time arrives.
  report_.add_channel("", display_name_, format_milliseconds(milliseconds), kTimeUnit,
                      failed_);
  report_.print_document();
  report_.flush();
  report_.clear_document();
}

}  // namespace kolvameno
