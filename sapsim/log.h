// Diagnostics of the simulator: lines on standard error, only when asked for (--verbose).
// Safe to use from every connection's thread. Never given a password.
#pragma once

#include <mutex>
#include <string_view>

namespace sapsim {

class Log {
 public:
  explicit Log(bool verbose = false) : verbose_(verbose) {}
  bool verbose() const { return verbose_; }
  void line(std::string_view text);

 private:
  bool verbose_;
  std::mutex mutex_;
};

}  // namespace sapsim
