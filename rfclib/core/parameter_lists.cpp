#include "rfclib/core/parameter_lists.h"

#include "rfclib/core/last_error.h"

namespace rfc32 {

std::string name_of(const char* name, unsigned int length) {
  if (length == 0) return name;
  std::size_t n = 0;
  while (n < length && name[n] != '\0') ++n;
  return std::string(name, n);
}

int refuse_call(const char* operation, const std::string& message) {
  set_last_error({"RFC_ERROR_PROGRAM", "INVALID CALL", message, operation});
  return RFC_FAILURE;
}

}  // namespace rfc32
