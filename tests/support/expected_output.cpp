/*
 * Replaces the parts of captured output that differ between runs with fixed marks by pattern, so
 * tests can compare whole documents literally.
 */
#include "support/expected_output.h"

#include "support/text_patterns.h"

namespace kvtest {

std::string masked(const std::string& output) {
  const std::string text = replace_matches(output, "[0-9]{2}:[0-9]{2}:[0-9]{2}", "hh:mm:ss");
  return replace_matches(text, "(<Value>|: )[0-9]{4,}", "$1#");
}

std::string library_texts_masked(const std::string& out) {
  return replace_matches(out, "\n(message {8}|internal status) : [^\r\n]+", "\n$1 : <text>");
}

}  // namespace kvtest
