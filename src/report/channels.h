// Channels: one measured value in the run's dialect.
#pragma once

#include <string_view>

namespace kolvameno {

// Appends one channel to the result document. An empty `key` takes the label as the
// channel's name. Counts every call (channel_counter()), also one that appends nothing.
void AddChannel(std::string_view key, std::string_view label, std::string_view value,
                std::string_view unit);

// The number of AddChannel calls of this process; the first channel is number 1.
int channel_counter();
void reset_channel_counter();  // for tests

}  // namespace kolvameno
