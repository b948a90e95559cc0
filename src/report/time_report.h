// The four times of a system's check, and where they go as soon as each is measured.
//
// The transaction check reports the first two, when its call succeeded; the run the other
// two, after the close, and in the strict PRTG mode the first two of an item run's failed
// system too, as it measured them up to the failure. The single run's times become the
// channels of its document
// (ChannelReport), the item run reports only its item, at once (ItemReport): what a time
// becomes is decided here, for all four in one place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/report.h"

namespace kolvameno {

// In the order they are measured.
enum class Measurement { RfcOpen, Processing, RfcClose, Response };
inline constexpr std::array<Measurement, 4> kMeasurements = {
    Measurement::RfcOpen, Measurement::Processing, Measurement::RfcClose, Measurement::Response};

// The channel label of a measurement ("RFC-Open Time", "Processing Time", "RFC-Close
// Time", "Response Time"), which is also the item name that selects it.
std::string_view measurement_label(Measurement measurement);

// The measurement whose label is `item_name` exactly (in this case), or nothing.
std::optional<Measurement> measurement_named(std::string_view item_name);

class TimeReport {
 public:
  // The check's call of `transaction_code` succeeded (`start`: in mode 'Y'); the open and
  // processing times follow.
  virtual void call_succeeded(std::string_view transaction_code, bool start) = 0;
  virtual void add_time(Measurement measurement, std::int32_t milliseconds) = 0;

 protected:
  ~TimeReport() = default;
};

// The single run's: the succeeded call begins the document anew with the text element that
// names the system and the transaction; every time is a channel of the document, under its
// own key and label.
class ChannelReport final : public TimeReport {
 public:
  ChannelReport(Report& report, std::string destination);
  void call_succeeded(std::string_view transaction_code, bool start) override;
  void add_time(Measurement measurement, std::int32_t milliseconds) override;

 private:
  Report& report_;
  const std::string destination_;
};

// The item run's, for one system: only the time of the item (measurement_named), once, as a
// channel labelled with the system's display name without a key, printed at once; the
// document is empty before and after. The call writes no text element: the item run's
// document holds only its items and its summary.
class ItemReport final : public TimeReport {
 public:
  ItemReport(Report& report, std::string_view item_name, std::string display_name);
  void call_succeeded(std::string_view, bool) override {}
  void add_time(Measurement measurement, std::int32_t milliseconds) override;

  // The system failed: the channel that follows carries the warning (in the strict PRTG
  // mode, Report::add_channel).
  void mark_failed() { failed_ = true; }

  // Whether the item's channel was printed.
  bool item_found() const { return item_found_; }

 private:
  Report& report_;
  const std::optional<Measurement> item_;
  const std::string display_name_;
  bool failed_ = false;
  bool item_found_ = false;
};

}  // namespace kolvameno
