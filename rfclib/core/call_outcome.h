// The last error of a call that the system answered with a return code other than RFC_OK:
// the words both backends use for the outcomes of rfc32.h. Each message leads with the
// outcome and ends with the function, so a reader that cuts a long one keeps the reason.
#pragma once

#include <optional>
#include <string>

#include "rfclib/core/last_error.h"

namespace rfc32 {

// Nothing for RFC_OK. `text` is the exception text for RFC_EXCEPTION and RFC_SYS_EXCEPTION,
// the system's message for RFC_FAILURE; `where` the internal status.
std::optional<ErrorRecord> outcome_error(const std::string& function, int code,
                                         const std::string& text, std::string where);

}  // namespace rfc32
