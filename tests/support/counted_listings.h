// How often directories are listed. While a CountedListings lives, every opendir() of the
// test program is counted by the path it names. POSIX builds only (the test program's own
// opendir stands in front of the C library's); on Windows nothing is counted.
#pragma once

#include <string>

namespace kolvameno::testing {

class CountedListings {
 public:
  CountedListings();
  ~CountedListings();
  CountedListings(const CountedListings&) = delete;
  CountedListings& operator=(const CountedListings&) = delete;

  // Listings of `path` (as opendir() was given it) since this object was made.
  int of(const std::string& path) const;
  int total() const;
};

}  // namespace kolvameno::testing
