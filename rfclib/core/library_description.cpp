// RfcLibraryDescription (rfc32.h): the backend that the library's settings select, in its
// own words (Backend::description).
#include <optional>
#include <string>

#include "rfc32.h"
#include "rfclib/core/backend.h"
#include "rfclib/core/library_settings.h"

extern "C" const char* RfcLibraryDescription(void) {
  // The library owns the text; it lives until the next call.
  static std::string text;
  std::string error;
  const std::optional<rfc32::LibrarySettings> settings = rfc32::current_settings(error);
  if (!settings) {
    text = "Backend: none, every logon fails: " + error + "\n";
  } else {
    text = rfc32::chosen_backend(*settings).description(settings->timeouts);
  }
  return text.c_str();
}
