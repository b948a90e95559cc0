#include "config/system_profile.h"

#include <string_view>

#include "base/ascii.h"
#include "base/secret.h"
#include "config/password.h"
#include "report/messages.h"

namespace kolvameno {

namespace {

constexpr std::array<ProfileField, 11> kFields = {{
    {"Extcompany.:", "Extcompany", &SystemProfile::extcompany, 2},
    {"Destination:", "Destination", &SystemProfile::destination, 3},
    {"Client.....:", "Client", &SystemProfile::client, 3},
    {"User.......:", "User", &SystemProfile::user, 2},
    {"Password...:", "Password", &SystemProfile::password, 2},
    {"Language...:", "Language", &SystemProfile::language, 1},
    {"Mode.......:", "Mode", &SystemProfile::mode, 3},
    {"Hostname...:", "Hostname", &SystemProfile::hostname, 2},
    {"Sysnr......:", "Sysnr", &SystemProfile::sysnr, 2},
    {"Gwhost.....:", "Gwhost", &SystemProfile::gwhost, 2},
    {"Gwservice..:", "Gwservice", &SystemProfile::gwservice, 2},
}};

const ProfileField* field_of(std::string_view line) {
  if (line.size() < kProfileLabelLength) return nullptr;
  const std::string_view label = line.substr(0, kProfileLabelLength);
  for (const ProfileField& f : kFields) {
    if (label == f.label) return &f;
  }
  return nullptr;
}

// Descrambles a "Password...:" value into the profile; a failure leaves Password as it was.
// A password that gives way to another is wiped, not left where it was.
MaybeFailure take_password(std::string_view value, const std::string& profile_name,
                           const PasswordKey& key, SystemProfile& profile) {
  if (value.empty()) {
    wipe(profile.password);
    return std::nullopt;
  }
  DescrambledPassword result = descramble_password(value, key);
  switch (result.verdict) {
    case PasswordVerdict::Ok:
      wipe(profile.password);
      profile.password = std::move(result.password);  // the result wipes what it kept
      return std::nullopt;
    case PasswordVerdict::InvalidForm:
      return Failure{msg::invalid_password(profile_name)};
    case PasswordVerdict::WrongCheck:
      return Failure{msg::wrong_password(profile_name)};
  }
  return Failure{msg::invalid_password(profile_name)};
}

MaybeFailure completeness(const SystemProfile& profile, const std::string& profile_name) {
  if (profile.user.empty()) return Failure{msg::username_missing(profile_name)};
  if (profile.password.empty()) return Failure{msg::password_missing(profile_name)};
  for (const ProfileField& f : kFields) {
    if ((profile.*f.field).size() < f.min_length) return Failure{msg::invalid_parameters(profile_name)};
  }
  return std::nullopt;
}

}  // namespace

const std::array<ProfileField, 11>& profile_fields() { return kFields; }

MaybeFailure read_system_profile(platform::TextFile& file, std::size_t piece_width,
                                 const std::string& profile_name, const PasswordKey& key,
                                 SystemProfile& profile) {
  MaybeFailure first_password_failure;
  std::string line;
  while (file.read_piece(piece_width, line)) {
    const ProfileField* f = field_of(line);
    if (f == nullptr) continue;
    const std::string_view value =
        line.size() > kProfileValueStart
            ? std::string_view(line).substr(kProfileValueStart, kProfileValueLength)
            : std::string_view();
    if (f->field == &SystemProfile::password) {
      MaybeFailure failure = take_password(value, profile_name, key, profile);
      if (failure && !first_password_failure) first_password_failure = std::move(failure);
      continue;
    }
    std::string& target = profile.*f->field;
    target.assign(value);
    if (f->field == &SystemProfile::user) target = upper_cased(target);
  }
  if (first_password_failure) return first_password_failure;
  return completeness(profile, profile_name);
}

}  // namespace kolvameno
