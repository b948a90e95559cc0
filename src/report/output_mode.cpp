/*
 * Translates output modes to their names and back. Both directions search one table, so they
 * cannot disagree.
 */
#include "report/output_mode.h"

#include <array>

#include "base/ascii.h"
#include <utility>

namespace kolvameno {

namespace {

// A new mode needs a row here and a larger array size; without its row output_mode_name() would
// call it "EXEXML".
constexpr std::array<std::pair<OutputMode, std::string_view>, 5> kNames{{
    {OutputMode::ExeXml, "EXEXML"},
    {OutputMode::Mirvale, "Mirvale"},
    {OutputMode::Dunmoric, "Dunmoric"},
    {OutputMode::Ferrask, "Ferrask"},
    {OutputMode::Lobrine, "Lobrine"},
}};

}  // namespace

std::string_view output_mode_name(OutputMode mode) {
  for (const auto& [each, name] : kNames) {
    if (each == mode) return name;
  }
  return "EXEXML";
}

std::optional<OutputMode> output_mode_from_name(std::string_view name) {
  for (const auto& [mode, each] : kNames) {
    if (equals_ignoring_case(each, name)) return mode;
  }
  return std::nullopt;
}

}  // namespace kolvameno
