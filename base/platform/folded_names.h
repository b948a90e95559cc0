// The names of one directory, to be found again without regard to ASCII case: what the
// mapping of Windows paths keeps of a directory it has listed (path_mapping.h).
//
// The names lie in one block, side by side, found through a table by their lower-cased form:
// a directory of ten thousand names is kept in a few allocations and a name is found at
// once, however many there are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolvameno::platform {

class FoldedNames {
 public:
  // Adds a name. Of names that differ only in letter case, the least by byte order is the
  // one found, whatever order they came in.
  void add(std::string_view name);

  // The name equal to `name` without regard to case, if there is one.
  std::optional<std::string_view> find(std::string_view name) const;

 private:
  std::string_view name_at(std::uint32_t index) const;
  void place(std::uint32_t index) const;
  void update() const;

  std::string names_;                 // every name, each followed by '\0'
  std::vector<std::uint32_t> starts_;  // where each name begins in names_
  // The table is made at the first search after names were added, sized for all of them at
  // once: a listing's names are added in one go and then only looked up.
  mutable std::vector<std::uint32_t> slots_;  // open addressing: 0 free, else index + 1
  mutable std::size_t placed_ = 0;            // names in the table
};

}  // namespace kolvameno::platform
