// Test helper: a time report that records what it is given, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/time_report.h"

namespace kvtest {

class RecordedTimes final : public kolvameno::TimeReport {
 public:
  void call_succeeded(std::string_view transaction_code, bool start) override {
    events.push_back("call " + std::string(transaction_code) + (start ? " start" : ""));
  }
  void add_time(kolvameno::Measurement measurement, std::int32_t milliseconds) override {
    events.push_back(std::string(kolvameno::measurement_label(measurement)));
    times.push_back(milliseconds);
    if (on_time) on_time(measurement);
  }

  std::vector<std::string> events;  // "call SU01 start", "RFC-Open Time", ...
  std::vector<std::int32_t> times;  // of the add_time calls
  std::function<void(kolvameno::Measurement)> on_time;  // called after each time is taken
};

}  // namespace kvtest
