// The command line and the parameter text: the input is the arguments, separated by NUL
// bytes. Start-up must keep its rules for any of them, and every reader of the parameter
// language must read within the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/keywords.h"
#include "run/run_state.h"
#include "run/startup.h"

namespace {

bool has_small_letter(std::string_view text) {
  for (const char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && arguments.size() < 8) {
    const std::size_t end = rest.find('\0');
    arguments.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  kolvameno::CommandLine command_line;
  const kolvameno::MaybeFailure failure = kolvameno::read_command_line(arguments, command_line);
  if (arguments.empty() != failure.has_value()) __builtin_trap();  // only Error 1001
  if (failure) return 0;

  const kolvameno::RunState& state = kolvameno::run_state();
  if (state.run_parameters.size() != state.raw_parameters.buffer().size()) __builtin_trap();
  if (has_small_letter(state.run_parameters)) __builtin_trap();
  const std::string& name = state.profile_name;
  const std::string& directory = command_line.directory_part;
  if (!directory.empty() && directory.back() != '\\') __builtin_trap();
  // ITEM= reads the item profile; otherwise an item run is the global listing's.
  if (state.run_parameters.find("ITEM=") != std::string::npos) {
    if (!state.item_mode || name != "Dravilon.Prf") __builtin_trap();
  } else if (state.item_mode && name != "SAP Dravilon.Gbl") {
    __builtin_trap();
  }
  if (state.item_name.size() > 90) __builtin_trap();

  (void)kolvameno::profile_request(state, command_line, kolvameno::OutputMode::ExeXml);
  if (has_small_letter(kolvameno::transaction_code(state))) __builtin_trap();
  (void)kolvameno::item_keyword(state);
  (void)kolvameno::has_start_option(state);
  (void)kolvameno::connection_override(state, kolvameno::kHostOverride);
  (void)kolvameno::connection_override(state, kolvameno::kNumberOverride);
  (void)kolvameno::selected_channel(state);
  (void)kolvameno::first_word(state);
  return 0;
}
