/*
 * Lays out a throwaway directory tree around a copy of the sensor and takes it down again. The
 * constructor settles where drive C: lies, then makes the directories; write_profile and
 * crowded_work add to them later and note what they made, and the destructor deletes by those
 * notes. With a caller's drive_c, the profiles and the working directory lie outside root_, so
 * removing root_ alone would leave them behind.
 */
#include "installation.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "measure.h"

namespace bench {

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Tested after the write, which catches a failed open as well: output to an unopened stream
  // leaves it failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

namespace {

fs::path temporary_directory(const fs::path& below, const std::string& name) {
  // mkdtemp overwrites the six X in place, so the string must be writable, and afterwards it holds
  // the name of the new directory.
  std::string pattern = (below / (name + ".XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a directory below " + below.string());
  }
  return pattern;
}

}  // namespace

Installation::Installation(const fs::path& sensor, const fs::path& drive_c) {
  root_ = temporary_directory(fs::temp_directory_path(), "kvbench");
  const fs::path bin = root_ / "bin";
  fs::create_directories(bin);
  sensor_ = bin / sensor.filename();
  fs::copy_file(sensor, sensor_);
  if (drive_c.empty()) {
    drive_c_ = root_ / "drive_c";
    write_text(bin / "Kolvameno.cfg", "Drive.C=" + drive_c_.string() + "\n");
    work_ = root_ / "work";
  } else {
    drive_c_ = drive_c;
    write_text(bin / "Kolvameno.cfg", "");
    work_ = temporary_directory(drive_c, "kvbench-work");
  }
  exexml_ = drive_c_ / "Program Files" / "PRTG Network Monitor" / "Custom Sensors" / "ExeXml";
  fs::create_directories(exexml_);
  fs::create_directories(work_);
}

Installation::~Installation() {
  // The error_code overloads do not throw on a failed removal, so the destructor goes on to the
  // remaining ones.
  std::error_code ignored;
  if (!crowded_.empty()) fs::remove_all(crowded_, ignored);
  // Removed one by one, because exexml_ may belong to the caller's drive and has to stay.
  for (const fs::path& profile : written_) fs::remove(profile, ignored);
  fs::remove_all(work_, ignored);
  fs::remove_all(root_, ignored);
}

void Installation::write_profile(const fs::path& tool, const std::string& file_name,
                                 const std::string& destination, std::uint16_t port) {
  const fs::path settings = sensor_.parent_path() / "Kolvameno.cfg";
  // --force: a profile left in a Wine prefix by an earlier run that did not end well.
  const Run made = run({tool.string(), "--config", settings.string(), "new", "--force",
                        (exexml_ / file_name).string(), "--extcompany", "Kolvameno Bench",
                        "--destination", destination, "--client", "100", "--user", "MONITOR",
                        "--language", "E", "--mode", "R/3", "--hostname", "127.0.0.1",
                        "--sysnr", "00", "--gwhost", "127.0.0.1", "--gwservice",
                        std::to_string(port)},
                       work_, "secret\n", std::chrono::seconds(30));
  if (made.exit_code != 0) throw std::runtime_error("kolvameno-profile failed: " + made.out);
  written_.push_back(exexml_ / file_name);
}

fs::path Installation::crowded_work(int count) {
  // Later calls get the first directory back, whatever their count.
  if (!crowded_.empty()) return crowded_;
  crowded_ = work_.parent_path() / (work_.filename().string() + ".crowded");
  fs::create_directories(crowded_);
  for (int i = 0; i < count; ++i) {
    std::ofstream(crowded_ / ("report-" + std::to_string(i) + ".log"));
  }
  return crowded_;
}

}  // namespace bench
