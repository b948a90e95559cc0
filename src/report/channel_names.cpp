#include "report/channel_names.h"

namespace kolvameno {

std::string ChannelNames::unique(std::string_view label) {
  std::string name(label);
  if (taken_.insert(name).second) return name;
  // A name such as "PRD (2)" may already be taken by a label of its own: then the next
  // number is tried.
  const auto next = next_number_.try_emplace(name, 2).first;
  for (;;) {
    std::string numbered = name + " (" + std::to_string(next->second++) + ")";
    if (taken_.insert(numbered).second) return numbered;
  }
}

void ChannelNames::clear() {
  taken_.clear();
  next_number_.clear();
}

}  // namespace kolvameno
