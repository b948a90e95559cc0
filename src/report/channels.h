// Channels: one measured value in the run's dialect.
#pragma once

#include <cstdint>
#include <string_view>

namespace kolvameno {

// The unit of every time the sensor reports.
inline constexpr std::string_view kTimeUnit = "TimeResponse";

// Appends one channel to the result document. An empty `key` takes the label as the
// channel's name. Counts every call (channel_counter()), also one that appends nothing: in
// "Ferrask" with a selected channel only the channel of that number appends its value.
void AddChannel(std::string_view key, std::string_view label, std::string_view value,
                std::string_view unit);

// The item run's channel of one system: the document is emptied, the time is added as a
// channel labelled `label`, printed at once, and the document is emptied again.
void print_item_channel(std::string_view label, std::int32_t milliseconds);

// The number of AddChannel calls of this process; the first channel is number 1.
int channel_counter();
void reset_channel_counter();  // for tests

}  // namespace kolvameno
