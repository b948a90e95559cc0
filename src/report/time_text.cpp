/*
 * Writes the whole seconds, then the remainder padded to three digits.
 */
#include "report/time_text.h"

namespace kolvameno {

std::string format_milliseconds(std::int32_t milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  const std::int32_t remainder = milliseconds % 1000;
  std::string text = std::to_string(milliseconds / 1000);
  // 1045 gives "1", one zero and "45"; unpadded it would read "145".
  if (remainder < 100) text.push_back('0');
  if (remainder < 10) text.push_back('0');
  text += std::to_string(remainder);
  return text;
}

}  // namespace kolvameno
