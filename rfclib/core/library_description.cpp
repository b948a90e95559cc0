// RfcLibraryDescription (rfc32.h): the backend that the library's settings select, in words;
// for the NwRfc backend the SDK's own lines (rfclib/nwrfc/sdk_description.h).
#include <optional>
#include <string>

#include "rfc32.h"
#include "rfclib/core/library_settings.h"
#include "rfclib/nwrfc/sdk_description.h"

extern "C" const char* RfcLibraryDescription(void) {
  // The library owns the text; it lives until the next call.
  static std::string text;
  std::string error;
  const std::optional<rfc32::LibrarySettings> settings = rfc32::current_settings(error);
  if (!settings) {
    text = "Backend: none, every logon fails: " + error + "\n";
  } else if (settings->backend == rfc32::BackendKind::NwRfc) {
    text = "Backend: NwRfc\n" + rfc32::nwrfc::describe_sdk(*settings);
  } else {
    text = "Backend: Simulator\n";
  }
  return text.c_str();
}
