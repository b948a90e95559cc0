#include "base/platform/path_mapping.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/ascii.h"

namespace kolvameno::platform {

namespace {

namespace fs = std::filesystem;

std::string join(const std::string& directory, const std::string& part) {
  if (directory.empty()) return part;
  if (directory.back() == '/') return directory + part;
  return directory + '/' + part;
}

bool exists_exactly(const std::string& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// The entry of `directory` whose name equals `part` without regard to case; when several
// do, the least by byte order, so that the choice does not depend on the listing order.
// A directory that cannot be read to its end (no access, removed meanwhile, an I/O error)
// has no such entry: the part then stays as written and its open fails in the ordinary way.
// The listing steps with the error_code forms, as the throwing ones would end the program.
std::optional<std::string> entry_ignoring_case(const std::string& directory,
                                               const std::string& part) {
  std::error_code error;
  fs::directory_iterator entries(directory.empty() ? std::string(".") : directory, error);
  std::optional<std::string> found;
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    std::string name = entries->path().filename().string();
    if (equals_ignoring_case(name, part) && (!found || name < *found)) found = std::move(name);
  }
  if (error) return std::nullopt;
  return found;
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

}  // namespace

std::optional<std::string> map_windows_path(std::string_view windows_path,
                                            const DriveTable& drives) {
  std::string root;
  std::string_view rest = windows_path;
  bool rooted = true;
  auto drive_root = [&drives](char letter) {
    const std::size_t index = static_cast<std::size_t>(lower_case(letter) - 'a');
    const std::string& directory = drives[index];
    if (directory.empty() && index == 2) return std::string("/");
    return directory;
  };
  if (windows_path.size() >= 2 && is_letter(windows_path[0]) && windows_path[1] == ':') {
    root = drive_root(windows_path[0]);
    if (root.empty()) return std::nullopt;
    rest.remove_prefix(2);
  } else if (!windows_path.empty() && (windows_path[0] == '\\' || windows_path[0] == '/')) {
    root = drive_root('C');  // the root of the current drive
  } else {
    rooted = false;  // relative to the working directory
  }

  std::string path = root;
  bool matching = true;  // once a part exists under no name, nothing below it can
  for (const std::string& part : parts_of(rest, rooted)) {
    std::string next = join(path, part);
    if (matching && !exists_exactly(next)) {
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

}  // namespace kolvameno::platform
