#include "rfc/connection.h"

#include <climits>
#include <cstdio>
#include <cstdint>

#include "base/ascii.h"
#include "base/platform/atomic_file.h"
#include "base/platform/files.h"
#include "base/secret.h"

namespace kolvameno {

namespace {

constexpr std::size_t kUserWidth = 12;
constexpr std::size_t kPasswordWidth = 10;

// A text field of the open records: absent (null) instead of empty.
const char* field(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

void extend_with_blanks(std::string& text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
}

// Whether the per-destination file of `destination` is "SapRfc.ini" itself (the
// destination INI, in any case, as Windows finds file names): it is then already in place.
bool is_library_config(const std::string& destination) {
  return upper_cased(destination) == "INI";
}

// Copies the open per-destination file byte for byte to "SapRfc.ini", at most
// kDestinationFileLimit bytes. The copy is written beside it and moved into place in one
// step, so that the libraries of other checks in the same working directory never read it
// half written; a copy that cannot be made in full (a full disk) leaves "SapRfc.ini" as it
// was and gives false.
bool copy_to_library_config(std::FILE* source) {
  const std::optional<std::string> path = platform::native_path(kSapRfcIniName);
  if (!path) return false;
  platform::FileReplacement target(*path);
  if (target.file() == nullptr) return false;
  char buffer[4096];
  std::uint64_t copied = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, source);
    copied += got;
    // The file was within its bound when it was opened; one that grows past it meanwhile
    // is not copied on for ever.
    if (copied > kDestinationFileLimit ||
        (got > 0 && std::fwrite(buffer, 1, got, target.file()) != got)) {
      return false;
    }
    if (got < sizeof buffer) break;
  }
  return !std::ferror(source) && target.commit();
}

RfcHandle open_with_connect_string(const SystemProfile& profile, std::FILE* source,
                                   Report& report) {
  report.print_console("* SapRfc.Ini.......: " + profile.destination + "<\n");
  report.flush();
  bool copied = is_library_config(profile.destination) || copy_to_library_config(source);
  std::fclose(source);
  if (!copied) return 0;

  // The library needs the password in the connect string; the string is never printed.
  std::string connect = "CLIENT=" + profile.client + " USER=" + profile.user +
                        " PASSWD=" + profile.password + " LANG=D DEST=" + profile.destination;
  RfcErrorInfo error_info{};
  RfcHandle handle = RfcOpenEx(connect.c_str(), &error_info);
  wipe(connect);
  return handle;
}

}  // namespace

std::optional<std::string> destination_file_name(const SystemProfile& profile) {
  // A destination names a file beside the others only when it holds no path separator and
  // no drive: anything else would let a profile point the copy at a file elsewhere.
  if (profile.destination.find_first_of("\\/:") != std::string::npos) return std::nullopt;
  return kDestinationFilePrefix + profile.destination;
}

int system_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_white_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > std::int64_t{INT_MAX} + 1) break;  // held at the limit below
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

RfcHandle open_connection(const SystemProfile& profile, Report& report) {
  // The open works on copies: the profile itself keeps its values.
  std::string destination = profile.destination;
  std::string client = profile.client;
  std::string user = profile.user;
  std::string password = profile.password;
  std::string language = profile.language;
  std::string hostname = profile.hostname;
  std::string sysnr = profile.sysnr;
  std::string gwhost = profile.gwhost;
  std::string gwservice = profile.gwservice;

  extend_with_blanks(user, kUserWidth);
  extend_with_blanks(password, kPasswordWidth);

  RfcGatewayRecord gateway{field(gwhost), field(gwservice)};
  RfcHostRecord host{field(hostname), system_number(sysnr), field(gwhost), field(gwservice)};
  bool r2 = profile.mode == "R/2";

  RfcOpenOptions options{};
  options.destination = field(destination);
  options.mode = r2 ? 1 : 0;
  options.connection_options = r2 ? static_cast<const void*>(&gateway) : &host;
  options.client = field(client);
  options.user = field(user);
  options.password = field(password);
  options.language = field(language);
  options.trace = 0;

  RfcHandle handle = 0;
  const std::optional<std::string> file_name = destination_file_name(profile);
  std::FILE* per_destination =
      file_name ? platform::open_binary_read(*file_name, kDestinationFileLimit) : nullptr;
  if (per_destination) {
    handle = open_with_connect_string(profile, per_destination, report);
  } else {
    handle = RfcOpen(&options);
  }
  wipe(password);
  return handle;
}

void look_for_destination_file(const SystemProfile& profile) {
  if (const std::optional<std::string> file_name = destination_file_name(profile)) {
    platform::file_exists(*file_name);
  }
}

void close_connection(RfcHandle handle) {
  if (handle != 0) RfcClose(handle);
}

}  // namespace kolvameno
