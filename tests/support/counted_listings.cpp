/*
 * Counts directory listings by putting its own opendir() in front of the C library's and tallying
 * calls by path in one shared map. The tally runs only while a CountedListings lives; its
 * constructor and destructor both empty the map, so no counts carry over to the next one.
 */
#include "support/counted_listings.h"

#include <map>

#ifndef _WIN32
#include <dirent.h>
#include <dlfcn.h>
#endif

namespace {

bool counting = false;

std::map<std::string, int>& counts() {
  static std::map<std::string, int> by_path;
  return by_path;
}

}  // namespace

#ifndef _WIN32
extern "C" DIR* opendir(const char* path) {
  using Opendir = DIR* (*)(const char*);
  // RTLD_NEXT finds the opendir behind this one; calling opendir by name here would recurse.
  static const Opendir next = reinterpret_cast<Opendir>(dlsym(RTLD_NEXT, "opendir"));
  if (counting) ++counts()[path];
  return next(path);
}
#endif

namespace kolvameno::testing {

CountedListings::CountedListings() {
  counts().clear();
  counting = true;
}

CountedListings::~CountedListings() {
  counting = false;
  counts().clear();
}

int CountedListings::of(const std::string& path) const {
  const auto found = counts().find(path);
  return found == counts().end() ? 0 : found->second;
}

int CountedListings::total() const {
  int sum = 0;
  for (const auto& [path, count] : counts()) sum += count;
  return sum;
}

}  // namespace kolvameno::testing
