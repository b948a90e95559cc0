#include "rfclib/core/connect_string.h"

#include "base/ascii.h"
#include "rfclib/core/error_texts.h"

namespace rfc32 {

namespace {

constexpr std::string_view kClient = "CLIENT=";
constexpr std::string_view kUser = " USER=";
constexpr std::string_view kPassword = " PASSWD=";
constexpr std::string_view kLanguage = " LANG=";
constexpr std::string_view kDestination = " DEST=";

constexpr auto npos = std::string_view::npos;

bool key_at(std::string_view text, std::size_t at, std::string_view key) {
  return kolvameno::equals_ignoring_case(text.substr(at, key.size()), key);
}

// The first place at or after `from` where `key` begins, in any letter case.
std::size_t first_key(std::string_view text, std::string_view key, std::size_t from) {
  for (std::size_t at = from; at + key.size() <= text.size(); ++at)
    if (key_at(text, at, key)) return at;
  return npos;
}

// The last place where `key` lies whole within [from, to), in any letter case.
std::size_t last_key(std::string_view text, std::string_view key, std::size_t from,
                     std::size_t to) {
  for (std::size_t end = to; end >= from + key.size(); --end)
    if (key_at(text, end - key.size(), key)) return end - key.size();
  return npos;
}

// Short enough for a line of the trace.
[[gnu::cold]] ErrorRecord out_of_frame(std::string_view what) {
  return connect_string_refused("the connect string " + std::string(what));
}

}  // namespace

Expected<ConnectFields> parse_connect_string(std::string_view text) {
  if (!key_at(text, 0, kClient)) return out_of_frame("does not begin with CLIENT=");
  const std::size_t destination = last_key(text, kDestination, kClient.size(), text.size());
  if (destination == npos || destination + kDestination.size() == text.size())
    return connect_string_refused("the connect string names no destination (DEST=)");
  const std::size_t user = first_key(text, kUser, kClient.size());
  if (user == npos || user > destination)
    return out_of_frame("has no USER= between CLIENT= and DEST=");
  const std::size_t password = first_key(text, kPassword, user + kUser.size());
  if (password == npos || password > destination)
    return out_of_frame("has no PASSWD= between USER= and DEST=");
  const std::size_t password_start = password + kPassword.size();
  const std::size_t language = last_key(text, kLanguage, password_start, destination);
  if (language == npos) return out_of_frame("has no LANG= between PASSWD= and DEST=");

  const auto between = [text](std::size_t from, std::size_t to) {
    return text.substr(from, to - from);
  };
  ConnectFields fields;
  fields.client = between(kClient.size(), user);
  fields.user = between(user + kUser.size(), password);
  fields.password = between(password_start, language);
  fields.language = between(language + kLanguage.size(), destination);
  fields.destination = text.substr(destination + kDestination.size());
  return fields;
}

}  // namespace rfc32
