#include "config/profile_location.h"

#include <array>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/text_encoding.h"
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
// qualifying line, without the blanks and tabs an editor may leave at its end, ending in
// '\'.
std::string path_file_directory(platform::TextFile& path_file) {
  std::string directory;
  std::string piece;
  while (path_file.read_piece(kShortPieceWidth, piece)) {
    piece.erase(piece.find_last_not_of(" \t") + 1);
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
  if (!out.file) return Failure{msg::profile_missing(out.path), msg::looked_in({out.directory})};
  return std::nullopt;
}

// The monitoring host's custom-sensor directory.
MaybeFailure open_in_custom_sensor_directory(const ProfileRequest& request,
                                             LocatedProfile& out) {
  const std::string& name = request.profile_name;
  // The name is taken inside the custom-sensor directory; a '/' in it (a separator to
  // Windows as well) would reach a file outside that directory, which this mode refuses.
  if (name.find('/') != std::string::npos) {
    return Failure{msg::profile_missing(name), msg::name_leaves_directory()};
  }

  // Every directory the profile is looked for in, in its order, for the failure's reason
  // (every path opened is noted in `out` besides).
  std::vector<std::string> tried;
  const auto open_in = [&](const std::string& directory) {
    tried.push_back(directory);
    return open_noted(joined(directory, name), request.size_limit, out);
  };
  std::string directory;
  std::unique_ptr<platform::TextFile> profile;
  std::unique_ptr<platform::TextFile> path_file =
      open_noted(kPathFile, platform::kTextFileLimit, out);
  const bool has_path_file = path_file != nullptr;
  if (has_path_file) {
    // A PathFile saved as UTF-16 names no directory that could be read: the profile is not
    // found, and the reason says why.
    if (path_file->saved_as_utf16()) {
      return Failure::unreadable(msg::profile_missing(name), utf16_refusal(kPathFile));
    }
    directory = path_file_directory(*path_file);
    path_file.reset();
    // Probes, closed again at once.
    if (open_in(joined(directory, kInstallationSubPath))) directory.append(kInstallationSubPath);
    if (open_in(joined(directory, kHostSubPath))) directory.append(kHostSubPath);
    profile = open_in(directory);
    // With a PathFile, the standard directories are not tried.
    if (!profile) {
      return Failure{msg::profile_missing(name),
                     msg::looked_in_path_file_directory(tried, kPathFile)};
    }
  } else {
    profile = open_in(directory);
    for (std::size_t i = 0; !profile && i < kStandardDirectories.size(); ++i) {
      directory = kStandardDirectories[i];
      profile = open_in(directory);
    }
    if (!profile) {
      return Failure{msg::profile_missing(name),
                     msg::looked_in_standard_directories(tried, kPathFile)};
    }
  }
  out.directory = directory;
  out.path = joined(directory, name);
  if (!in_exexml_directory(directory)) {
    // Found where the search begins (the PathFile's directory, or the working directory),
    // the profile would be taken from the directories below or beside it.
    std::vector<std::string> accepted;
    std::string other;
    if (has_path_file) {
      accepted = {joined(directory, kInstallationSubPath), joined(directory, kHostSubPath)};
    } else {
      accepted.assign(kStandardDirectories.begin(), kStandardDirectories.end());
      other = msg::directory_of_path_file(kPathFile);
    }
    return Failure{msg::invalid_path_usage(),
                   msg::path_usage_refused(directory, accepted, other)};
  }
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
