// What the sensor's documents look like, for comparing outputs whose measured values and
// times of day differ from run to run (unit tests of the runs and end-to-end tests alike).
#pragma once

#include <regex>
#include <string>

namespace kvtest {

// The output with every time of day ("12:34:56") as "hh:mm:ss" and every measured value (four
// digits or more behind "<Value>" or ": ") as "#".
inline std::string masked(const std::string& output) {
  const std::string text =
      std::regex_replace(output, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"), "hh:mm:ss");
  return std::regex_replace(text, std::regex("(<Value>|: )[0-9]{4,}"), "$1#");
}

// A time channel in PRTG XML, its value masked.
inline std::string xml_channel(const std::string& label) {
  return "\n<Result><Channel>" + label +
         "</Channel>\n<Unit>Custom</Unit>\n<CustomUnit>TimeResponse</CustomUnit>\n"
         "<Value>#</Value></Result>\n";
}

// The document head an item run prints at once, with its line end.
inline constexpr const char* kItemRunHead = "\n<Prtg>\n\n";

// The item run's summary and document end in PRTG XML, with the line end printed after it.
inline std::string item_summary(const std::string& item, int systems, int processed,
                                int failed) {
  return "\n<Text>(***) " + item + ": NoSystems=" + std::to_string(systems) +
         ", Processed=" + std::to_string(processed) + ", Failed=" + std::to_string(failed) +
         "</Text>\n\n</Prtg>\n\n";
}

}  // namespace kvtest
