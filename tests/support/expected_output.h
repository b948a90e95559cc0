// What the sensor's documents look like, for comparing outputs whose measured values and
// times of day differ from run to run (unit tests of the runs and end-to-end tests alike).
#pragma once

#include <string>

namespace kvtest {

// The output with every time of day ("12:34:56") as "hh:mm:ss" and every measured value (four
// digits or more behind "<Value>" or ": ") as "#".
std::string masked(const std::string& output);

// A time channel in PRTG XML, its value masked.
inline std::string xml_channel(const std::string& label) {
  return "\n<Result><Channel>" + label +
         "</Channel>\n<Unit>Custom</Unit>\n<CustomUnit>TimeResponse</CustomUnit>\n"
         "<Value>#</Value></Result>\n";
}

// The same channel in PRTG's warning state, as the strict PRTG mode writes a failed system's.
inline std::string xml_warned_channel(const std::string& label) {
  return "\n<Result><Channel>" + label +
         "</Channel>\n<Unit>Custom</Unit>\n<CustomUnit>TimeResponse</CustomUnit>\n"
         "<Value>#</Value>\n<Warning>1</Warning></Result>\n";
}

// A single run's success document in PRTG XML: its text and the four time channels.
inline std::string xml_document(const std::string& text) {
  return "\n<Prtg>\n\n<Text>" + text + "</Text>\n" + xml_channel("RFC-Open Time") +
         xml_channel("Processing Time") + xml_channel("RFC-Close Time") +
         xml_channel("Response Time") + "\n</Prtg>\n";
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

// The RFC error report the sensor prints when the library gives up on a connection; the
// library's own texts (message, internal status) are matched by their form only, see
// library_texts_masked().
inline std::string rfc_error_report(const std::string& operation, const std::string& key,
                                    const std::string& status) {
  return "RFC error\n"
         "operation/code  : " + operation + "\n"
         "key             : " + key + "\n"
         "status          : " + status + "\n"
         "message         : <text>\n"
         "internal status : <text>\n"
         "\n"
         "* Programm aborted...\n"
         "* Error at EoXput-File...\n";
}

// The output with the message and internal status of an RFC error report as "<text>".
std::string library_texts_masked(const std::string& out);

}  // namespace kvtest
