/*
 * Appends each opening and closing of a connection to the file the environment names, in one write
 * per event.
 */
#include "parameter_record.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/ascii.h"

namespace standin {

namespace {

void append(const std::string& text) {
  // The variable is read anew at each event, so a test can change it between calls.
  const char* path = std::getenv(kRecordVariable);
  if (path == nullptr || *path == '\0') return;
  static std::mutex* mutex = new std::mutex;
  std::lock_guard<std::mutex> lock(*mutex);
  if (std::FILE* file = std::fopen(path, "ab")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

}  // namespace

void record_open(const Parameters& parameters) {
  std::string text = "RfcOpenConnection\n";
  for (const auto& [name, value] : parameters) {
    // The name is compared without regard to case, so "passwd" is masked too.
    const bool secret = kolvameno::equals_ignoring_case(name, "PASSWD");
    text += name + "=" + (secret ? std::string("********") : value) + "\n";
  }
  append(text);
}

void record_close() { append("RfcCloseConnection\n"); }

}  // namespace standin
