#include "config/profile_location.h"

#include <array>
#include <string_view>

#include "base/ascii.h"
#include "config/line_pieces.h"
#include "report/messages.h"

namespace kolvameno {

namespace {

constexpr std::string_view kInstallationSubPath = "PRTG Network Monitor\\Custom Sensors\\ExeXml\\";
constexpr std::string_view kHostSubPath = "Custom Sensors\\ExeXml\\";

constexpr std::array<std::string_view, 3> kStandardDirectories{
    "\\Programme\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\",
    "\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\",
    "\\Program Files (x86)\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\",
};

std::string joined(std::string_view directory, std::string_view name) {
  std::string path(directory);
  path.append(name);
  return path;
}

// Opens `path` for reading, noting the attempt in `out`.
std::unique_ptr<platform::TextFile> open_noted(std::string path, std::uint64_t limit,
                                              LocatedProfile& out) {
  std::unique_ptr<platform::TextFile> file = platform::open_text(path, limit);
  out.attempts.push_back(ProfileAttempt{std::move(path), file != nullptr});
  return file;
}

// A PathFile line names a directory when it begins with '\', holds '\' as its third
// character or ':' as its second (C:\PRTG, D:, \\server\share, \Tools).
bool names_directory(std::string_view line) {
  return (!line.empty() && line[0] == '\\') || (line.size() >= 3 && line[2] == '\\') ||
         (line.size() >= 2 && line[1] == ':');
}

// The directory below which the PathFile says the custom-sensor directory lies: its last
// qualifying line, ending in '\'.
std::string path_file_directory(platform::TextFile& path_file) {
  std::string directory;
  std::string piece;
  while (path_file.read_piece(kShortPieceWidth, piece)) {
    if (names_directory(piece)) directory = piece;
  }
  if (directory.empty() || directory.back() != '\\') directory.push_back('\\');
  return directory;
}

// The profile must lie in an "ExeXml\" directory: the six characters before the last one,
// in any case, are "EXEXML".
bool in_exexml_directory(std::string_view directory) {
  if (directory.size() < 7) return false;
  constexpr std::string_view expected = "EXEXML";
  const std::string_view six = directory.substr(directory.size() - 7, 6);
  for (std::size_t i = 0; i < six.size(); ++i) {
    if (upper_case(six[i]) != expected[i]) return false;
  }
  return true;
}

// Where the command line names it.
MaybeFailure open_as_named(const ProfileRequest& request, LocatedProfile& out) {
  out.directory = request.directory_part;
  out.path = joined(out.directory, request.profile_name);
  out.file = open_noted(out.path, request.size_limit, out);
  if (!out.file) return Failure{msg::profile_missing(out.path)};
  return std::nullopt;
}

// The monitoring host's custom-sensor directory.
MaybeFailure open_in_custom_sensor_directory(const ProfileRequest& request,
                                             LocatedProfile& out) {
  const std::string& name = request.profile_name;
  const std::uint64_t limit = request.size_limit;
  // The name is taken inside the custom-sensor directory; a '/' in it (a separator to
  // Windows as well) would reach a file outside that directory, which this mode refuses.
  if (name.find('/') != std::string::npos) return Failure{msg::profile_missing(name)};

  std::string directory;
  std::unique_ptr<platform::TextFile> profile;
  if (std::unique_ptr<platform::TextFile> path_file =
          open_noted(kPathFile, platform::kTextFileLimit, out)) {
    directory = path_file_directory(*path_file);
    path_file.reset();
    // The probes are closed at once.
    if (open_noted(joined(directory, kInstallationSubPath) + name, limit, out)) {
      directory.append(kInstallationSubPath);
    }
    if (open_noted(joined(directory, kHostSubPath) + name, limit, out)) {
      directory.append(kHostSubPath);
    }
    profile = open_noted(joined(directory, name), limit, out);
    // With a PathFile, the standard directories are not tried.
    if (!profile) return Failure{msg::profile_missing(name)};
  } else {
    profile = open_noted(name, limit, out);
    for (std::size_t i = 0; !profile && i < kStandardDirectories.size(); ++i) {
      directory = kStandardDirectories[i];
      profile = open_noted(joined(directory, name), limit, out);
    }
    if (!profile) return Failure{msg::profile_missing(name)};
  }
  out.directory = directory;
  out.path = joined(directory, name);
  if (!in_exexml_directory(directory)) return Failure{msg::invalid_path_usage()};
  out.file = std::move(profile);
  return std::nullopt;
}

}  // namespace

MaybeFailure locate_profile(const ProfileRequest& request, LocatedProfile& out) {
  out = LocatedProfile{};
  if (request.in_custom_sensor_directory) {
    return open_in_custom_sensor_directory(request, out);
  }
  return open_as_named(request, out);
}

}  // namespace kolvameno
