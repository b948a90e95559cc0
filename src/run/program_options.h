// The sensor's own options: --version, --help and /?, each only as the first argument and
// only so spelt. They stand where a profile name stands, so a check never meets them: no
// profile is named so.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kolvameno {

enum class ProgramOption { Version, Help };

// The option the first of `arguments` (without the program name) names, if any; the
// arguments after it do not count.
std::optional<ProgramOption> program_option(const std::vector<std::string>& arguments);

// --version: "Kolvameno", the version text and the build's version on one line, then the
// RFC library's description of its backend (rfc32.h: RfcLibraryDescription).
std::string version_text();

// --help and /?: the command line, where the settings files are read (`program_directory`,
// the directory of the running executable; empty when it cannot be found), the exit codes.
std::string help_text(const std::string& program_directory);

}  // namespace kolvameno
