#include "rfclib/core/call_outcome.h"

#include "rfc32.h"

namespace rfc32 {

std::optional<ErrorRecord> outcome_error(const std::string& function, int code,
                                         const std::string& text, std::string where) {
  switch (code) {
    case RFC_OK:
      return std::nullopt;
    case RFC_FAILURE:
      return ErrorRecord{"RFC_ERROR_SYSTEM_FAILURE", "RFC FAILURE",
                         text.empty() ? function + " failed" : text, std::move(where)};
    case RFC_EXCEPTION:
      return ErrorRecord{"RFC_ERROR_EXCEPTION", "EXCEPTION RAISED",
                         text.empty() ? "exception without text raised by " + function
                                      : "exception " + text + " raised by " + function,
                         std::move(where)};
    case RFC_SYS_EXCEPTION:
      return ErrorRecord{"RFC_ERROR_SYSTEM_FAILURE", "SYSTEM EXCEPTION RAISED",
                         text.empty() ? "system exception without text in " + function
                                      : "system exception " + text + " in " + function,
                         std::move(where)};
    default:
      return ErrorRecord{"RFC_ERROR_UNKNOWN", "OTHER RETURN CODE",
                         "return code " + std::to_string(code) + " from " + function,
                         std::move(where)};
  }
}

}  // namespace rfc32
