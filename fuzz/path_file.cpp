// C:\PRTG_Path.Txt and the path mapping behind it. The input is the path file; the profile
// SAP1.P00 is looked for in PRTG mode in a small tree of drives C: and D:. A profile found
// must lie in an "ExeXml\" directory of those drives; and each line of the input, taken as a
// path, must map below its drive's directory when it names a drive or the root: no path
// climbs out of the drive it names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/platform/files.h"
#include "base/platform/path_mapping.h"
#include "config/profile_location.h"

namespace fs = std::filesystem;

namespace {

kolvameno::platform::DriveTable& drives() {
  static kolvameno::platform::DriveTable table;
  return table;
}

void make_profile(const fs::path& directory) {
  fs::create_directories(directory);
  std::FILE* file = std::fopen((directory / "SAP1.P00").c_str(), "wb");
  if (file != nullptr) std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path root = fs::current_path() / "drives";
  fs::remove_all(root);
  make_profile(root / "c" / "PRTG Network Monitor" / "Custom Sensors" / "ExeXml");
  make_profile(root / "c" / "Tools" / "Custom Sensors" / "EXEXML");
  make_profile(root / "c" / "Elsewhere");
  make_profile(root / "d" / "PRTG" / "PRTG Network Monitor" / "Custom Sensors" / "ExeXml");
  fs::create_directories(root / "d" / "a b" / "..x");
  drives()[2] = (root / "c").string();
  drives()[3] = (root / "d").string();
  kolvameno::platform::set_drive_directory('C', drives()[2]);
  kolvameno::platform::set_drive_directory('D', drives()[3]);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::FILE* path_file = std::fopen((fs::path(drives()[2]) / "PRTG_Path.Txt").c_str(), "wb");
  if (path_file == nullptr) __builtin_trap();
  std::fwrite(text.data(), 1, text.size(), path_file);
  std::fclose(path_file);

  kolvameno::ProfileRequest request;
  request.profile_name = "SAP1.P00";
  request.in_custom_sensor_directory = true;
  kolvameno::LocatedProfile located;
  if (!kolvameno::locate_profile(request, located)) {
    if (!located.file) __builtin_trap();
    const std::string& directory = located.directory;
    if (directory.size() < 7 ||
        !kolvameno::equals_ignoring_case(directory.substr(directory.size() - 7), "ExeXml\\"))
      __builtin_trap();
    if (located.path != directory + request.profile_name) __builtin_trap();
  }

  std::size_t at = 0;
  for (int lines = 0; at <= text.size() && lines < 16; ++lines) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const auto native = kolvameno::platform::map_windows_path(line, drives());
    if (!native) continue;
    const bool drive_letter = line.size() >= 2 && line[1] == ':' && kolvameno::is_letter(line[0]);
    const bool rooted = !line.empty() && (line[0] == '\\' || line[0] == '/');
    if (!drive_letter && !rooted) continue;
    const char letter = drive_letter ? kolvameno::upper_case(line[0]) : 'C';
    const std::string& base = letter == 'C' ? drives()[2] : letter == 'D' ? drives()[3] : "";
    if (base.empty()) __builtin_trap();  // an unset drive maps to nothing
    if (native->compare(0, base.size(), base) != 0) __builtin_trap();
    if (native->size() > base.size() && (*native)[base.size()] != '/') __builtin_trap();
  }
  return 0;
}
