#include "config/system_profile.h"

#include <string_view>

#include "base/ascii.h"
#include "base/secret.h"
#include "base/text_encoding.h"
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

const ProfileField& field_for(std::string SystemProfile::*member) {
  for (const ProfileField& f : kFields) {
    if (f.field == member) return f;
  }
  return kFields.front();  // not reached: every member has its field
}

// The line that last set each field, 0 for none.
class FieldLines {
 public:
  int& of(const ProfileField& f) { return lines_[&f - kFields.data()]; }
  int of(const ProfileField& f) const { return lines_[&f - kFields.data()]; }

 private:
  std::array<int, kFields.size()> lines_{};
};

// Descrambles a "Password...:" value of line `line` into the profile; a failure leaves
// Password as it was. A password that gives way to another is wiped, not left where it was.
MaybeFailure take_password(std::string_view value, int line, const std::string& profile_name,
                           const PasswordKey& key, SystemProfile& profile) {
  if (value.empty()) {
    wipe(profile.password);
    return std::nullopt;
  }
  const char* label = field_for(&SystemProfile::password).label;
  DescrambledPassword result = descramble_password(value, key);
  switch (result.verdict) {
    case PasswordVerdict::Ok:
      wipe(profile.password);
      profile.password = std::move(result.password);  // the result wipes what it kept
      return std::nullopt;
    case PasswordVerdict::InvalidForm:
      break;
    case PasswordVerdict::WrongCheck:
      return Failure{msg::wrong_password(profile_name), msg::password_check_failed(label, line)};
  }
  return Failure{msg::invalid_password(profile_name),
                 value.size() != kStoredPasswordLength
                     ? msg::stored_password_length(label, value.size(), kStoredPasswordLength, line)
                     : msg::password_not_descrambled(label, line)};
}

MaybeFailure completeness(const SystemProfile& profile, const FieldLines& lines,
                          const std::string& profile_name) {
  const ProfileField& user = field_for(&SystemProfile::user);
  if (profile.user.empty()) {
    return Failure{msg::username_missing(profile_name), msg::field_empty(user.label, lines.of(user))};
  }
  const ProfileField& password = field_for(&SystemProfile::password);
  if (profile.password.empty()) {
    return Failure{msg::password_missing(profile_name),
                   msg::field_empty(password.label, lines.of(password))};
  }
  for (const ProfileField& f : kFields) {
    const std::size_t length = (profile.*f.field).size();
    if (length < f.min_length) {
      return Failure{msg::invalid_parameters(profile_name),
                     msg::field_too_short(f.label, length, f.min_length, lines.of(f))};
    }
  }
  return std::nullopt;
}

}  // namespace

const std::array<ProfileField, 11>& profile_fields() { return kFields; }

MaybeFailure read_system_profile(platform::TextFile& file, std::size_t piece_width,
                                 const std::string& profile_name, const PasswordKey& key,
                                 SystemProfile& profile) {
  // Nothing of a file saved as UTF-16 can be read: it is refused as a whole, whatever its
  // lines would have been taken for, with the message its reading meets first: no line has
  // a label, so there is no password to fail and the user test is the first that fails.
  if (file.saved_as_utf16()) {
    return Failure::unreadable(msg::username_missing(profile_name), utf16_refusal(profile_name));
  }
  MaybeFailure first_password_failure;
  FieldLines lines;
  std::string line;
  while (file.read_piece(piece_width, line)) {
    const ProfileField* f = field_of(line);
    if (f == nullptr) continue;
    const std::string_view value =
        line.size() > kProfileValueStart
            ? std::string_view(line).substr(kProfileValueStart, kProfileValueLength)
            : std::string_view();
    if (f->field == &SystemProfile::password) {
      MaybeFailure failure =
          take_password(value, file.line_number(), profile_name, key, profile);
      if (!failure) {
        lines.of(*f) = file.line_number();
      } else if (!first_password_failure) {
        first_password_failure = std::move(failure);
      }
      continue;
    }
    lines.of(*f) = file.line_number();
    std::string& target = profile.*f->field;
    target.assign(value);
    if (f->field == &SystemProfile::user) target = upper_cased(target);
  }
  if (first_password_failure) return first_password_failure;
  return completeness(profile, lines, profile_name);
}

}  // namespace kolvameno
