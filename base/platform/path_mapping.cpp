#include "base/platform/path_mapping.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/platform/folded_names.h"

namespace kolvameno::platform {

namespace {

std::string join(const std::string& directory, std::string_view part) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(part);
  return path;
}

// Whether anything is under `path` with its exact name (a dangling link counts).
bool present(const std::string& path) {
  struct stat info {};
#ifdef _WIN32
  return stat(path.c_str(), &info) == 0;  // the mapping is not used on Windows
#else
  return lstat(path.c_str(), &info) == 0;
#endif
}

// When a directory last changed, as far as its status tells.
struct Stamp {
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const struct stat& info) {
#ifdef _WIN32
  return {static_cast<std::int64_t>(info.st_mtime), static_cast<std::int64_t>(info.st_ctime)};
#else
  constexpr std::int64_t kNano = 1000000000;
  return {info.st_mtim.tv_sec * kNano + info.st_mtim.tv_nsec,
          info.st_ctim.tv_sec * kNano + info.st_ctim.tv_nsec};
#endif
}

// What is kept of one directory: which it is, its status when it was listed, its names.
struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  Stamp stamp;
  FoldedNames names;
};

// The listings this process has taken. A directory is listed when a name is first missing
// in it, and then not again while it stays as it was: its status (the same directory, not
// changed since) is looked at instead. A check lasts seconds and touches a few directories,
// so the list stays short.
std::vector<Listing>& listings() {
  static std::vector<Listing> taken;
  return taken;
}

Listing* cached(const struct stat& info) {
  for (Listing& listing : listings()) {
    if (listing.device == info.st_dev && listing.inode == info.st_ino) return &listing;
  }
  return nullptr;
}

// Reads `directory` to its end; false when it cannot be (no access, removed meanwhile, an
// I/O error part way): such a directory then has no name to offer.
bool read_listing(const std::string& directory, Listing& listing) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return false;
  bool complete = true;
  for (;;) {
    errno = 0;
    const struct dirent* entry = readdir(stream);
    if (entry == nullptr) {
      complete = errno == 0;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") listing.names.add(name);
  }
  closedir(stream);
  return complete;
}

// The listing of `directory` ("" is the working directory), taken now or earlier; nothing
// when it is no directory that can be read. `known` is its status when the caller has it.
const Listing* listing_of(const std::string& directory, const struct stat* known) {
  const std::string path = directory.empty() ? std::string(".") : directory;
  struct stat info {};
  if (known != nullptr) {
    info = *known;
  } else if (stat(path.c_str(), &info) != 0) {
    return nullptr;
  }
  if (!S_ISDIR(info.st_mode)) return nullptr;
  Listing* listing = cached(info);
  if (listing != nullptr && listing->stamp == stamp_of(info)) return listing;

  Listing fresh;
  fresh.device = info.st_dev;
  fresh.inode = info.st_ino;
  fresh.stamp = stamp_of(info);
  if (!read_listing(path, fresh)) {
    if (listing != nullptr) listings().erase(listings().begin() + (listing - listings().data()));
    return nullptr;
  }
  if (listing != nullptr) {
    *listing = std::move(fresh);
    return listing;
  }
  listings().push_back(std::move(fresh));
  return &listings().back();
}

// The entry of `directory` whose name equals `part` without regard to case.
std::optional<std::string> entry_ignoring_case(const std::string& directory,
                                               std::string_view part,
                                               const struct stat* known = nullptr) {
  const Listing* listing = listing_of(directory, known);
  if (listing == nullptr) return std::nullopt;
  const std::optional<std::string_view> found = listing->names.find(part);
  if (!found) return std::nullopt;
  return std::string(*found);
}

// The parts of a path after its root, with "." dropped and ".." resolved by name.
std::vector<std::string> parts_of(std::string_view rest, bool rooted) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = rest.size();
    std::string part(rest.substr(start, end - start));
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);  // above the working directory
      }
      continue;  // above a drive's root stays at the root, as on Windows
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

// Part by part from the root: each part that is missing under its exact name is looked up
// in its directory's listing; below a part that exists under no name, the rest stays as
// written.
std::string matched_from_root(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  bool matching = true;
  for (const std::string& part : parts) {
    std::string next = join(path, part);
    if (matching && !present(next)) {
      if (std::optional<std::string> entry = entry_ignoring_case(path, part)) {
        next = join(path, *entry);
      } else {
        matching = false;
      }
    }
    path = std::move(next);
  }
  return path;
}

std::pair<std::string, std::string> split_last(const std::string& native_path) {
  const std::size_t slash = native_path.rfind('/');
  if (slash == std::string::npos) return {std::string(), native_path};
  return {native_path.substr(0, slash == 0 ? 1 : slash), native_path.substr(slash + 1)};
}

// A Windows path taken apart: the native directory it starts from ("" for the working
// directory) and its parts below that.
struct Written {
  std::string root;
  std::vector<std::string> parts;
};

std::optional<Written> written_of(std::string_view windows_path, const DriveTable& drives) {
  Written written;
  std::string_view rest = windows_path;
  bool rooted = true;
  auto drive_root = [&drives](char letter) {
    const std::size_t index = static_cast<std::size_t>(lower_case(letter) - 'a');
    const std::string& directory = drives[index];
    if (directory.empty() && index == 2) return std::string("/");
    return directory;
  };
  if (windows_path.size() >= 2 && is_letter(windows_path[0]) && windows_path[1] == ':') {
    written.root = drive_root(windows_path[0]);
    if (written.root.empty()) return std::nullopt;
    rest.remove_prefix(2);
  } else if (!windows_path.empty() && (windows_path[0] == '\\' || windows_path[0] == '/')) {
    written.root = drive_root('C');  // the root of the current drive
  } else {
    rooted = false;  // relative to the working directory
  }
  written.parts = parts_of(rest, rooted);
  return written;
}

std::string parent_of(const Written& written) {
  std::string parent = written.root;
  for (std::size_t i = 0; i + 1 < written.parts.size(); ++i) parent = join(parent, written.parts[i]);
  return parent;
}

}  // namespace

std::optional<std::string> written_native_path(std::string_view windows_path,
                                               const DriveTable& drives) {
  const std::optional<Written> written = written_of(windows_path, drives);
  if (!written) return std::nullopt;
  if (written->parts.empty()) return written->root;
  return join(parent_of(*written), written->parts.back());
}

std::optional<std::string> map_windows_path(std::string_view windows_path,
                                            const DriveTable& drives, bool written_is_missing) {
  const std::optional<Written> written = written_of(windows_path, drives);
  if (!written) return std::nullopt;
  if (written->parts.empty()) return written->root;
  // Most paths name something that exists as written: one look settles them.
  const std::string parent = parent_of(*written);
  const std::string full = join(parent, written->parts.back());
  if (!written_is_missing && present(full)) return full;

  // A name missing in a directory that exists as written is looked up in that directory
  // alone; anything else part by part from the root.
  struct stat info {};
  if (stat(parent.empty() ? "." : parent.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) return full;
    const std::optional<std::string> entry =
        entry_ignoring_case(parent, written->parts.back(), &info);
    if (!entry || *entry == written->parts.back()) return full;
    // The written name wins if it is there after all (a link that leads nowhere fails an
    // open as a missing file does).
    if (written_is_missing && present(full)) return full;
    return join(parent, *entry);
  }
  return matched_from_root(written->root, written->parts);
}

void note_created(const std::string& native_path) {
  if (listings().empty()) return;
  auto [directory, name] = split_last(native_path);
  struct stat info {};
  if (stat(directory.empty() ? "." : directory.c_str(), &info) != 0) return;
  if (Listing* listing = cached(info)) {
    listing->names.add(name);
    listing->stamp = stamp_of(info);
  }
}

void note_removed(const std::string& native_path) {
  if (listings().empty()) return;
  auto [directory, name] = split_last(native_path);
  struct stat info {};
  if (stat(directory.empty() ? "." : directory.c_str(), &info) != 0) return;
  Listing* listing = cached(info);
  if (listing == nullptr) return;
  if (listing->names.find(name) == std::string_view(name)) {
    // Other names of the same letters may lie behind it: the next look lists anew.
    listings().erase(listings().begin() + (listing - listings().data()));
    return;
  }
  listing->stamp = stamp_of(info);
}

}  // namespace kolvameno::platform
