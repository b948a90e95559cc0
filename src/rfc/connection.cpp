#include "rfc/connection.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/ascii.h"
#include "base/platform/atomic_file.h"
#include "base/platform/files.h"
#include "base/platform/regular_file.h"
#include "base/secret.h"
#include "report/messages.h"

namespace kolvameno {

namespace {

constexpr std::size_t kUserWidth = 12;
constexpr std::size_t kPasswordWidth = 10;

// A text field of the open records: absent (null) instead of empty.
const char* field(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

void extend_with_blanks(std::string& text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
}

// Whether `code` (an errno) is the system's refusal to write: no permission, or a read-only
// file system.
bool refuses_writing(int code) {
  if (code == EACCES || code == EPERM) return true;
#ifdef EROFS
  if (code == EROFS) return true;
#endif
  return false;
}

// Whether the per-destination file of `destination` is "SapRfc.ini" itself (the
// destination INI, in any case, as Windows finds file names): it is then already in place.
bool is_library_config(const std::string& destination) {
  return upper_cased(destination) == "INI";
}

// Copies the open per-destination file of `destination` byte for byte to "SapRfc.ini", at
// most kDestinationFileLimit bytes. The copy is written beside it and moved into place in
// one step, so that the libraries of other checks in the same working directory never read
// it half written; a copy that cannot be made in full (a full disk) leaves "SapRfc.ini" as it
// was. Returns why it could not be made (the reason of Error 1011); empty when it was.
std::string copy_to_library_config(std::FILE* source, const std::string& destination) {
  const std::string directory = platform::working_directory();
  const auto not_made = [&directory](std::string_view why) {
    return msg::library_config_not_made(directory, why);
  };
  const std::optional<std::string> path = platform::native_path(kSapRfcIniName);
  if (!path) return not_made("its path cannot be mapped");
  platform::FileReplacement target(*path);
  if (target.file() == nullptr) {
    // What the creation of the file beside SapRfc.ini failed with (FileReplacement leaves
    // errno so). Only a refusal to write says that the working directory cannot be written,
    // and so that the library's trace cannot be made there either; anything else (no room,
    // no file handle left) is told in the system's words.
    const int code = errno;
    if (refuses_writing(code)) return msg::working_directory_unwritable(directory);
    return not_made(std::strerror(code));
  }
  const std::string source_name = kDestinationFilePrefix + destination;
  char buffer[4096];
  std::uint64_t copied = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, source);
    copied += got;
    // The file was within its bound when it was opened; one that grows past it meanwhile
    // is not copied on for ever.
    if (copied > kDestinationFileLimit) {
      return not_made(source_name + " " +
                      platform::refusal_text(platform::FileRefusal::TooLarge,
                                             kDestinationFileLimit, 0));
    }
    if (got > 0 && std::fwrite(buffer, 1, got, target.file()) != got) {
      return not_made(std::strerror(errno));
    }
    if (got < sizeof buffer) break;
  }
  if (std::ferror(source)) {
    return not_made(source_name + " " +
                    platform::refusal_text(platform::FileRefusal::Unreadable, 0, 0));
  }
  // Written out here, so that a full disk is told from a file that cannot be moved into place.
  if (std::fflush(target.file()) != 0) return not_made(std::strerror(errno));
  if (target.commit()) return {};
  std::error_code ignored;
  if (std::filesystem::is_directory(*path, ignored))
    return not_made("a directory of that name is in the way");
  return not_made(target.error());
}

// The connect string of the profile's logon, built in one buffer of its full size: the
// password it holds leaves no copy behind in a temporary or in memory given back as it grows.
void build_connect_string(const SystemProfile& profile, std::string& connect) {
  constexpr std::string_view kClient = "CLIENT=", kUser = " USER=", kPassword = " PASSWD=",
                             kLanguageAndDestination = " LANG=D DEST=";
  connect.reserve(kClient.size() + profile.client.size() + kUser.size() + profile.user.size() +
                  kPassword.size() + profile.password.size() + kLanguageAndDestination.size() +
                  profile.destination.size());
  connect.append(kClient).append(profile.client).append(kUser).append(profile.user);
  connect.append(kPassword).append(profile.password);
  connect.append(kLanguageAndDestination).append(profile.destination);
}

OpenOutcome open_with_connect_string(const SystemProfile& profile, std::FILE* source,
                                     Report& report) {
  report.print_console("* SapRfc.Ini.......: " + profile.destination + "<\n");
  report.flush();
  OpenOutcome outcome;
  if (!is_library_config(profile.destination))
    outcome.failure = copy_to_library_config(source, profile.destination);
  std::fclose(source);
  if (!outcome.failure.empty()) return outcome;

  // The library needs the password in the connect string; the string is never printed.
  std::string connect;
  build_connect_string(profile, connect);
  RfcErrorInfo error_info{};
  outcome.handle = RfcOpenEx(connect.c_str(), &error_info);
  wipe(connect);
  return outcome;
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

OpenOutcome open_connection(const SystemProfile& profile, Report& report) {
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

  OpenOutcome outcome;
  const std::optional<std::string> file_name = destination_file_name(profile);
  std::FILE* per_destination =
      file_name ? platform::open_binary_read(*file_name, kDestinationFileLimit) : nullptr;
  if (per_destination) {
    outcome = open_with_connect_string(profile, per_destination, report);
  } else {
    outcome.handle = RfcOpen(&options);
  }
  wipe(password);
  return outcome;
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
