// sapsim's configuration reader. What it accepts must keep its own rules: a system ID of
// three characters, delays and ports within range, outcome details only with success.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sapsim/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sapsim::ConfigError error;
  const auto config =
      sapsim::parse_config(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!config) return 0;
  if (config->systems.empty()) __builtin_trap();
  for (const sapsim::SystemConfig& system : config->systems) {
    if (system.id.size() != 3) __builtin_trap();
    for (int delay : {system.logon_delay_ms, system.call_delay_ms, system.logoff_delay_ms})
      if (delay < 0 || delay > sapsim::kMaxDelayMs) __builtin_trap();
    for (const auto& [code, outcome] : system.transactions) {
      if (code.size() > 20) __builtin_trap();
      if (outcome.kind != sapsim::OutcomeKind::Success && !outcome.messages.empty())
        __builtin_trap();
      for (const sapsim::Message& message : outcome.messages)
        if (message.variables.size() > 4) __builtin_trap();
    }
    for (const sapsim::Logon& logon : system.logons)
      if (logon.client.size() != 3 || logon.user.size() > 12) __builtin_trap();
  }
  return 0;
}
