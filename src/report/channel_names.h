// The channel names of one document, made unique: PRTG keeps one channel per name, so a
// second channel of the same name would overwrite the first (the same profile listed twice,
// two systems on one host named by their host).
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace kolvameno {

class ChannelNames {
 public:
  // `label` when no channel of the document has that name yet; otherwise the label followed
  // by " (2)", " (3)", ...: the first of these the document has not used. Either way the
  // name is the document's from now on.
  std::string unique(std::string_view label);

  // The channels named so far.
  std::size_t count() const { return taken_.size(); }

  // A new document begins.
  void clear();

 private:
  std::set<std::string, std::less<>> taken_;
  // For a repeated label, the number its next repetition tries first.
  std::map<std::string, int, std::less<>> next_number_;
};

}  // namespace kolvameno
