#include "rfclib/core/saprfc_ini.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/key_value.h"
#include "base/rfc_files.h"
#include "base/text_encoding.h"
#include "base/platform/files.h"
#include "base/platform/regular_file.h"

namespace rfc32 {

using kolvameno::kDestinationFileLimit;
using kolvameno::kDestinationFilePrefix;
using kolvameno::kSapRfcIniName;
using kolvameno::upper_cased;

namespace {

// The field of `entry` that `key` (in capitals) sets; null for a key with no field.
std::string* field_of(Destination& entry, const std::string& key) {
  if (key == "ASHOST") return &entry.ashost;
  if (key == "SYSNR") return &entry.sysnr;
  if (key == "GWHOST") return &entry.gwhost;
  if (key == "GWSERV") return &entry.gwserv;
  if (key == "MSHOST") return &entry.mshost;
  if (key == "MSSERV") return &entry.msserv;
  if (key == "R3NAME" || key == "SYSID") return &entry.system_id;
  if (key == "GROUP") return &entry.group;
  return nullptr;
}

bool passed_on(const std::string& key) {
  return std::any_of(std::begin(kPassedOnKeys), std::end(kPassedOnKeys),
                     [&](const char* known) { return key == known; });
}

}  // namespace

std::optional<Destination> find_destination(std::string_view ini_text,
                                            std::string_view destination) {
  const std::string wanted = upper_cased(destination);
  std::optional<Destination> current;
  // Each DEST= begins an entry; within one, a key given again overrides what it set.
  constexpr kolvameno::KeyValueFormat kFormat{
      .comment_marks = "*#;",
      .key_case = kolvameno::KeyCase::Any,
      .repeated_keys = kolvameno::RepeatedKeys::EachInOrder};
  kolvameno::KeyValueReader reader(ini_text, kFormat);
  while (const std::optional<kolvameno::KeyValueLine> line = reader.next()) {
    if (line->kind != kolvameno::LineKind::Setting) continue;  // not KEY=VALUE: no use
    const std::string key = upper_cased(line->key);
    const std::string value(line->value);
    if (key == "DEST") {
      if (current) return current;  // the entry wanted has ended
      if (upper_cased(value) == wanted) {
        current = Destination{};
        current->name = value;
      }
      continue;
    }
    if (!current) continue;
    if (key == "TYPE") {
      current->type = upper_cased(value);
    } else if (std::string* field = field_of(*current, key)) {
      *field = value;
    } else if (passed_on(key)) {
      // A key given twice counts once, with its last value, as the other keys do.
      auto& options = current->options;
      options.erase(std::remove_if(options.begin(), options.end(),
                                   [&](const auto& option) { return option.first == key; }),
                    options.end());
      options.emplace_back(key, value);
    }
  }
  return current;
}

namespace {

// A destination file of the working directory, read whole or refused (Windows: shared for
// deletion, so that a check replacing SapRfc.ini meanwhile is not held up).
kolvameno::platform::FileContent read_destination_file(const std::string& name) {
  const std::optional<std::string> path = kolvameno::platform::native_path(name);
  if (!path) return {};
  return kolvameno::platform::read_regular_file(*path, kDestinationFileLimit);
}

}  // namespace

std::optional<Destination> look_up_destination(const std::string& destination,
                                               std::string& state, std::string& error) {
  // A file saved as UTF-16 holds no line this reader could take; it is refused, named.
  const auto refused_as_utf16 = [&](const std::string& name) {
    state = "INVALID SETTINGS";
    error = kolvameno::utf16_refusal(name);
    return std::nullopt;
  };
  std::string searched;  // the files that were read and lack the entry, for the message
  if (destination.find_first_of("\\/:") == std::string::npos) {
    const std::string own_name = kDestinationFilePrefix + destination;
    const auto own = read_destination_file(own_name);
    if (own.bytes) {
      if (kolvameno::saved_as_utf16(*own.bytes)) return refused_as_utf16(own_name);
      if (auto entry = find_destination(*own.bytes, destination)) return entry;
      searched = own_name + " or ";
    }
  }
  const auto ini = read_destination_file(kSapRfcIniName);
  if (!ini.bytes) {
    const bool missing = ini.refusal == kolvameno::platform::FileRefusal::Missing;
    state = missing ? "DESTINATION NOT FOUND" : "INVALID SETTINGS";
    error = std::string(kSapRfcIniName) + " " +
            (missing ? "not found in the working directory" : ini.reason);
    return std::nullopt;
  }
  if (kolvameno::saved_as_utf16(*ini.bytes)) return refused_as_utf16(kSapRfcIniName);
  auto entry = find_destination(*ini.bytes, destination);
  if (!entry) {
    state = "DESTINATION NOT FOUND";
    error = "destination " + destination + " not found in " + searched + kSapRfcIniName;
  }
  return entry;
}

}  // namespace rfc32
