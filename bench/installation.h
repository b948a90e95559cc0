// A PRTG-like installation for the benchmarks, in a temporary directory of its own that is
// removed at the end:
//
//   bin/kolvameno            a copy of the sensor (it finds Kolvameno.cfg beside itself),
//   bin/Kolvameno.cfg        naming the directory of drive C:,
//   drive_c/Program Files/PRTG Network Monitor/Custom Sensors/ExeXml/   the profiles,
//   work/                    the working directory of the checks.
//
// For the Windows build under Wine, drive C: is the Wine prefix's drive_c, and the working
// directory lies on it, so that the sensor's paths from the root of the current drive lead
// there too.
// POSIX only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

class Installation {
 public:
  // `sensor`: the program to install (kolvameno, or kolvameno.exe); `drive_c`: the directory
  // of drive C: (empty: one of the installation's own, named in Kolvameno.cfg).
  Installation(const fs::path& sensor, const fs::path& drive_c = {});
  ~Installation();
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  const fs::path& sensor() const { return sensor_; }
  const fs::path& drive_c() const { return drive_c_; }
  const fs::path& work() const { return work_; }
  const fs::path& exexml() const { return exexml_; }

  // Writes the profile `exexml/file_name` with `tool` (kolvameno-profile): client 100, user
  // MONITOR, password "secret", routed to 127.0.0.1:`port` through the gateway.
  void write_profile(const fs::path& tool, const std::string& file_name,
                     const std::string& destination, std::uint16_t port);

  // A working directory beside work/ that holds `count` files (names the sensor never asks
  // for), made at the first call.
  fs::path crowded_work(int count);

 private:
  fs::path root_;
  fs::path drive_c_;
  fs::path crowded_;
  std::vector<fs::path> written_;  // the profiles written, removed at the end
  fs::path sensor_;
  fs::path work_;
  fs::path exexml_;
};

// Writes `text` to `path`, making its directories; throws when it cannot.
void write_text(const fs::path& path, const std::string& text);

}  // namespace bench
