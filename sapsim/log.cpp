/*
 * Builds the whole line first and writes it in one call under the mutex, so that lines from
 * several threads do not mix.
 */
#include "sapsim/log.h"

#include <cstdio>
#include <string>

namespace sapsim {

void Log::line(std::string_view text) {
  if (!verbose_) return;
  std::string whole = "sapsim: ";
  whole.append(text);
  whole.push_back('\n');
  std::lock_guard<std::mutex> lock(mutex_);
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

}  // namespace sapsim
